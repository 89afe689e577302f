/*
 * exceptions.h - the errors the forms layer and its programs throw.
 *
 * An exception that escapes an event handler reaches TApplication::ShowException, the
 * program's standard error report, which shows the error's own text.
 */
#ifndef FORMS_EXCEPTIONS_H
#define FORMS_EXCEPTIONS_H

#include <stdexcept>
#include <string>

namespace forms {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string &message) : std::runtime_error(message) {}
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EConvertError : public Exception {
  using Exception::Exception;
};
class ERangeError : public Exception {
  using Exception::Exception;
};
class EOutOfMemory : public Exception {
  using Exception::Exception;
};
class EResNotFound : public Exception {
  using Exception::Exception;
};

}  // namespace forms

#endif
