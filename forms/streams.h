/*
 * streams.h - memory and file streams.
 *
 * TMemoryStream holds a zero-filled block (SetSize) and saves it whole; SaveToFile writes a
 * new file beside the target and then puts it in the target's place, so a save that fails
 * part-way leaves the file that was there untouched. TFileStream reads a file through a
 * read-only mapping when it can, so reading a few bytes at a time at computed offsets costs
 * no system call; reading past the end yields no bytes and no error.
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
    if (map_ == nullptr) return ReadFromFile(buffer, count);
    if (position_ >= size_) return 0;
    size_t n = static_cast<uint64_t>(size_ - position_) < count
                   ? static_cast<size_t>(size_ - position_)
                   : count;
    memcpy(buffer, map_ + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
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

  std::string path_;
  int fd_ = -1;
  const uint8_t *map_ = nullptr;
  int64_t size_ = 0;  // of the mapping
  int64_t position_ = 0;
};

}  // namespace forms

#endif
