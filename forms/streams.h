/*
 * streams.h - memory and file streams.
 *
 * TMemoryStream holds a zero-filled block (SetSize) and saves it whole through the platform's
 * replace (platform/replace_file.h): a save that fails part-way leaves the file that was there
 * untouched, a symbolic link is followed, the file keeps its mode and owner. TFileStream reads
 * a regular file (opened without blocking) through a block cache filled with pread, so
 * reading a few bytes at a time at computed offsets costs a system call per block only;
 * reading past the end yields no bytes and no error, also when the file shrinks or is removed
 * while it is read (a mapping would kill the program with SIGBUS there).
 *
 *   TFileStream tile(path, fmOpenRead);
 *   tile.Seek(offset, soFromBeginning);
 *   uint8_t high = 0; tile.Read(&high, 1);
 */
#ifndef FORMS_STREAMS_H
#define FORMS_STREAMS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace forms {

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // As many bytes as are there, up to count; 0 at the end.
  virtual size_t Read(void *buffer, size_t count) = 0;
  virtual size_t Write(const void *buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  int64_t Position() { return Seek(0, soFromCurrent); }
  // All of count or an EReadError / EWriteError.
  void ReadBuffer(void *buffer, size_t count);
  void WriteBuffer(const void *buffer, size_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream &) = delete;
  TMemoryStream &operator=(const TMemoryStream &) = delete;

  // New bytes are 0. Raises EOutOfMemory when the block cannot be had.
  void SetSize(int64_t size);
  int64_t Size() const override { return size_; }
  uint8_t *Memory() { return data_; }
  const uint8_t *Memory() const { return data_; }
  void Clear();

  size_t Read(void *buffer, size_t count) override;
  size_t Write(const void *buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  // Creates or replaces the file; on failure (EFCreateError, EWriteError) the old file stays.
  void SaveToFile(const std::string &path) const;

 private:
  uint8_t *data_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

constexpr int fmOpenRead = 0;
constexpr int fmCreate = 0xFF00;

class TFileStream : public TStream {
 public:
  // Raises EFOpenError (fmOpenRead) or EFCreateError (fmCreate) with the file's name.
  TFileStream(const std::string &path, int mode);
  ~TFileStream() override;
  TFileStream(const TFileStream &) = delete;
  TFileStream &operator=(const TFileStream &) = delete;

  size_t Read(void *buffer, size_t count) final {
    // The common case, a few bytes inside the cached block, costs a copy.
    const int64_t offset = position_ - cache_start_;
    if (offset >= 0 && count <= static_cast<uint64_t>(kCacheBlock) &&
        offset + static_cast<int64_t>(count) <= cache_size_) {
      memcpy(buffer, cache_ + offset, count);
      position_ += static_cast<int64_t>(count);
      return count;
    }
    return ReadFromFile(buffer, count);
  }
  size_t Write(const void *buffer, size_t count) final;
  int64_t Seek(int64_t offset, TSeekOrigin origin) final {
    int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : Size();
    position_ = base + offset < 0 ? 0 : base + offset;
    return position_;
  }
  int64_t Size() const final;
  const std::string &FileName() const { return path_; }

 private:
  size_t ReadFromFile(void *buffer, size_t count);

  static constexpr int64_t kCacheBlock = 16384;

  std::string path_;
  int fd_ = -1;
  bool writing_ = false;
  uint8_t *cache_ = nullptr;  // kCacheBlock bytes of the file from cache_start_
  int64_t cache_start_ = 0;
  int64_t cache_size_ = 0;  // how many of them the file had
  int64_t end_seen_ = -1;   // where a read found the file to end, once one did
  int64_t position_ = 0;
};

}  // namespace forms

#endif
