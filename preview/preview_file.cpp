// Placeholder until the preview definition lands.
#include "preview/preview_file.h"
