/*
 * forms.h - the window layer Vistamap is built on: everything in one include.
 *
 * Forms and controls (controls.h), the application with its message pump and error report
 * (application.h), message boxes and the file and folder dialogs (dialogs.h), string
 * resources (resources.h), memory and file streams (streams.h) and the errors (exceptions.h).
 * A program picks its backend when it makes the application: FltkBackend (fltk_backend.h,
 * library forms_fltk) for real windows, HeadlessBackend (headless.h) for tests and batch runs.
 */
#ifndef FORMS_FORMS_H
#define FORMS_FORMS_H

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/exceptions.h"
#include "forms/resources.h"
#include "forms/streams.h"

#endif
