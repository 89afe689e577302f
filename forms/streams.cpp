/*
 * Moves bytes at a position that each stream keeps itself, in a heap block or in a file. The
 * memory stream gets its block through SetSize, which Write calls to grow. The file stream is
 * opened either for writing, straight through pwrite, or for reading through one cached block; the
 * operation that does not fit the mode yields 0 bytes.
 */
#include "forms/streams.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "forms/exceptions.h"
#include "platform/file_open.h"
#include "platform/replace_file.h"

namespace forms {

namespace {
std::string quoted(const std::string &path) {
  return "\"" + path + "\"";
}

std::string reason(int error) {
  return std::string(". ") + strerror(error);
}

}  // namespace

// A short read raises, but the bytes it did get are in the buffer and the position has moved past
// them.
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
    // Kept apart from data_ until it is known to be good: when realloc fails the old block still
    // exists, and the stream keeps its contents while EOutOfMemory is raised.
    block = static_cast<uint8_t *>(realloc(data_, static_cast<size_t>(size)));
    // realloc leaves the added tail undefined: growing from 100 to 160 clears bytes 100 to 159.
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
  // The remainder is positive after the test above. With 10 bytes, position 7 and count 8, 3 bytes
  // are read.
  size_t n = static_cast<uint64_t>(size_ - position_) < count
                 ? static_cast<size_t>(size_ - position_)
                 : count;
  memcpy(buffer, data_ + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

size_t TMemoryStream::Write(const void *buffer, size_t count) {
  // Leaves before memcpy could be given a null data_, and keeps an empty write past the end from
  // growing the block.
  if (count == 0) return 0;
  int64_t end = position_ + static_cast<int64_t>(count);
  // A position past the end leaves a gap of zeroes: size 4, position 10 and 2 bytes give size 12,
  // with bytes 4 to 9 zero.
  if (end > size_) SetSize(end);
  memcpy(data_ + position_, buffer, count);
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : size_;
  // A target before the start becomes 0; one past the end is kept, and Read then returns 0.
  position_ = base + offset < 0 ? 0 : base + offset;
  return position_;
}

void TMemoryStream::SaveToFile(const std::string &path) const {
  PlatformReplace out;
  int error = platform_replace_begin(&out, path.c_str());
  if (error != 0) throw EFCreateError("Cannot create file " + quoted(path) + reason(error));
  // Cleared so that a short write which sets no errno is reported as EIO and not as some older
  // error.
  errno = 0;
  if (size_ > 0 &&
      fwrite(data_, 1, static_cast<size_t>(size_), out.stream) != static_cast<size_t>(size_)) {
    error = errno != 0 ? errno : EIO;
    platform_replace_abandon(&out);
    throw EWriteError("Cannot write file " + quoted(path) + reason(error));
  }
  error = platform_replace_commit(&out);
  if (error != 0) throw EWriteError("Cannot write file " + quoted(path) + reason(error));
}

/* ---- TFileStream ------------------------------------------------------------------------ */

TFileStream::TFileStream(const std::string &path, int mode) : path_(path) {
  // Creating empties an existing file at once, unlike SaveToFile. Every mode other than fmCreate
  // opens for reading.
  if (mode == fmCreate) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError("Cannot create file " + quoted(path) + reason(errno));
    writing_ = true;
    return;
  }
  fd_ = platform_open_regular(path.c_str());
  if (fd_ < 0) {
    const int error = errno;
    throw EFOpenError(
        "Cannot open file " + quoted(path) +
        (error == EISDIR || error == ENXIO ? std::string(". Not a regular file") : reason(error)));
  }
  cache_ = static_cast<uint8_t *>(malloc(static_cast<size_t>(kCacheBlock)));
  if (cache_ == nullptr) {
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    close(fd_);
    fd_ = -1;
    throw EOutOfMemory("Out of memory");
  }
}

TFileStream::~TFileStream() {
  free(cache_);
  if (fd_ >= 0) close(fd_);
}

int64_t TFileStream::Size() const {
  struct stat st;
  return fstat(fd_, &st) == 0 ? st.st_size : 0;
}

// The slow path of Read: each round copies what the cache holds at the position, or else loads the
// block around it. Position 40000 loads from 32768 and copies from offset 7232; a request that
// crosses a block's end goes round again.
size_t TFileStream::ReadFromFile(void *buffer, size_t count) {
  if (writing_) return 0;
  size_t total = 0;
  auto *out = static_cast<uint8_t *>(buffer);
  while (total < count) {
    const int64_t offset = position_ - cache_start_;
    if (offset >= 0 && offset < cache_size_) {
      const size_t n = std::min(count - total, static_cast<size_t>(cache_size_ - offset));
      memcpy(out + total, cache_ + offset, n);
      total += n;
      position_ += static_cast<int64_t>(n);
      continue;
    }
    // Past the end found by an earlier read: nothing more, and no system call per byte asked.
    if (end_seen_ >= 0 && position_ >= end_seen_) break;
    // The block that holds the position. A file that has shrunk, or lost its name, since it
    // was opened gives what it still has: fewer bytes, then none.
    const int64_t start = position_ / kCacheBlock * kCacheBlock;
    ssize_t n;
    do {
      n = pread(fd_, cache_, static_cast<size_t>(kCacheBlock), start);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      // Marks the cache as empty, so that a later Read cannot take bytes from a buffer the failed
      // call may have touched.
      cache_size_ = 0;
      throw EReadError("Cannot read file " + quoted(path_) + reason(errno));
    }
    cache_start_ = start;
    cache_size_ = n;
    // A short block fixes the end: 5000 bytes from 32768 put it at 37768.
    if (n < kCacheBlock) end_seen_ = start + n;
    if (position_ - start >= n) break;  // at or past the end
  }
  return total;
}

size_t TFileStream::Write(const void *buffer, size_t count) {
  if (!writing_) return 0;
  ssize_t n = pwrite(fd_, buffer, count, position_);
  if (n < 0) throw EWriteError("Cannot write file " + quoted(path_) + reason(errno));
  position_ += n;
  return static_cast<size_t>(n);
}

}  // namespace forms
