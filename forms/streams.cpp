#include "forms/streams.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "forms/exceptions.h"
#include "platform/paths.h"

namespace forms {

namespace {
std::string quoted(const std::string &path) {
  return "\"" + path + "\"";
}

std::string reason(int error) {
  return std::string(". ") + strerror(error);
}

bool write_all(int fd, const uint8_t *data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void TStream::ReadBuffer(void *buffer, size_t count) {
  if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void *buffer, size_t count) {
  if (Write(buffer, count) != count) throw EWriteError("Stream write error");
}

/* ---- TMemoryStream ---------------------------------------------------------------------- */

TMemoryStream::~TMemoryStream() {
  free(data_);
}

void TMemoryStream::Clear() {
  free(data_);
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  if (size == size_) return;
  if (size == 0) {
    Clear();
    return;
  }
  uint8_t *block;
  if (data_ == nullptr) {
    // calloc: pages the build never touches stay free, and the zeroes cost nothing.
    block = static_cast<uint8_t *>(calloc(static_cast<size_t>(size), 1));
  } else {
    block = static_cast<uint8_t *>(realloc(data_, static_cast<size_t>(size)));
    if (block != nullptr && size > size_)
      memset(block + size_, 0, static_cast<size_t>(size - size_));
  }
  if (block == nullptr) throw EOutOfMemory("Out of memory");
  data_ = block;
  size_ = size;
  if (position_ > size_) position_ = size_;
}

size_t TMemoryStream::Read(void *buffer, size_t count) {
  if (position_ >= size_) return 0;
  size_t n = static_cast<uint64_t>(size_ - position_) < count
                 ? static_cast<size_t>(size_ - position_)
                 : count;
  memcpy(buffer, data_ + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

size_t TMemoryStream::Write(const void *buffer, size_t count) {
  if (count == 0) return 0;
  int64_t end = position_ + static_cast<int64_t>(count);
  if (end > size_) SetSize(end);
  memcpy(data_ + position_, buffer, count);
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : size_;
  position_ = base + offset < 0 ? 0 : base + offset;
  return position_;
}

void TMemoryStream::SaveToFile(const std::string &path) const {
  // The new contents go to a file of their own in the same folder, which then takes the
  // target's name in one step: a full disc or a failed write never costs the old file.
  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".new-XXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);  // with the terminating zero
  int fd = mkstemp(temp.data());
  if (fd < 0) throw EFCreateError("Cannot create file " + quoted(path) + reason(errno));
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool written = write_all(fd, data_, static_cast<size_t>(size_)) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temp.data());
    throw EWriteError("Cannot write file " + quoted(path) + reason(error));
  }
  if (rename(temp.data(), path.c_str()) != 0) {
    error = errno;
    unlink(temp.data());
    throw EFCreateError("Cannot create file " + quoted(path) + reason(error));
  }
}

/* ---- TFileStream ------------------------------------------------------------------------ */

TFileStream::TFileStream(const std::string &path, int mode) : path_(path) {
  if (mode == fmCreate) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError("Cannot create file " + quoted(path) + reason(errno));
    return;
  }
  // Without O_NONBLOCK a pipe with no writer would keep the open waiting for ever.
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw EFOpenError("Cannot open file " + quoted(path) + reason(errno));
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file " + quoted(path) + ". Not a regular file");
  }
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  if (st.st_size > 0) {
    void *map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (map != MAP_FAILED) {
      map_ = static_cast<const uint8_t *>(map);
      size_ = st.st_size;
    }
  }
}

TFileStream::~TFileStream() {
  if (map_ != nullptr) munmap(const_cast<uint8_t *>(map_), static_cast<size_t>(size_));
  if (fd_ >= 0) close(fd_);
}

int64_t TFileStream::Size() const {
  if (map_ != nullptr) return size_;
  struct stat st;
  return fstat(fd_, &st) == 0 ? st.st_size : 0;
}

size_t TFileStream::ReadFromFile(void *buffer, size_t count) {
  size_t total = 0;
  auto *out = static_cast<uint8_t *>(buffer);
  while (total < count) {
    ssize_t n = pread(fd_, out + total, count - total, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read file " + quoted(path_) + reason(errno));
    if (n == 0) break;
    total += static_cast<size_t>(n);
    position_ += n;
  }
  return total;
}

size_t TFileStream::Write(const void *buffer, size_t count) {
  if (map_ != nullptr) return 0;
  ssize_t n = pwrite(fd_, buffer, count, position_);
  if (n < 0) throw EWriteError("Cannot write file " + quoted(path_) + reason(errno));
  position_ += n;
  return static_cast<size_t>(n);
}

}  // namespace forms
