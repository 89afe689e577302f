// run_process on CreateProcessW. The tests write their commands for a POSIX shell: words in
// single or double quotes, and the redirections 2>&1, >FILE, 2>FILE and <FILE (/dev/null is
// NUL). The words are quoted again for the Windows command line, and the program is looked
// for as Windows does (PROGRAM.exe). A command that needs more of a shell fails to start.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/utf16.h"
#include "tests/support/process.h"

namespace test_support {

namespace {

struct Command {
  std::vector<std::string> words;
  std::string in = "NUL", out, err;
  bool err_to_out = false;
  bool ok = true;
};

Command parse(const std::string &text) {
  Command c;
  std::string word;
  bool have = false;
  std::string *target = nullptr;  // the file a redirection waits for
  auto end_word = [&] {
    if (!have) return;
    if (word == "/dev/null") word = "NUL";
    if (target != nullptr) {
      *target = word;
      target = nullptr;
    } else {
      c.words.push_back(word);
    }
    word.clear();
    have = false;
  };
  for (size_t i = 0; i < text.size(); i++) {
    char ch = text[i];
    if (ch == '\'') {
      size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) c.ok = false;
      word += text.substr(i + 1, close - i - 1);
      have = true;
      i = close == std::string::npos ? text.size() : close;
    } else if (ch == '"') {
      for (i++; i < text.size() && text[i] != '"'; i++) {
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::string("\"\\$`").find(text[i + 1]) != std::string::npos)
          i++;
        word += text[i];
      }
      have = true;
    } else if (ch == '\\' && i + 1 < text.size()) {
      word += text[++i];
      have = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\n') {
      end_word();
    } else if (!have && text.compare(i, 4, "2>&1") == 0) {
      c.err_to_out = true;
      i += 3;
    } else if (!have && (ch == '>' || ch == '<' || text.compare(i, 2, "2>") == 0)) {
      end_word();
      if (ch == '2') i++;
      target = ch == '<' ? &c.in : ch == '2' ? &c.err : &c.out;
      while (i + 1 < text.size() && text[i + 1] == ' ') i++;
    } else if (std::string("|;&$`*?()").find(ch) != std::string::npos) {
      c.ok = false;  // more of a shell than this stands in for
      word += ch;
      have = true;
    } else {
      word += ch;
      have = true;
    }
  }
  end_word();
  if (c.words.empty() || target != nullptr) c.ok = false;
  return c;
}

// One word as the C runtime's argument parser reads it back.
std::string quoted(const std::string &word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string q = "\"";
  size_t slashes = 0;
  for (char ch : word) {
    if (ch == '\\') {
      slashes++;
      continue;
    }
    q.append(ch == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    q += ch;
  }
  q.append(slashes * 2, '\\');
  return q + "\"";
}

std::wstring wide(const std::string &text) {
  wchar_t *w = platform_utf16_from_utf8(text.c_str());
  std::wstring s = w != nullptr ? w : L"";
  free(w);
  return s;
}

HANDLE open_file(const std::string &path, bool write) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, write ? CREATE_ALWAYS : OPEN_EXISTING,
                     0, nullptr);
}

void drain(HANDLE h, std::string *into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) into->append(buffer, n);
}

}  // namespace

ProcessResult run_process(const std::string &command, const std::string &dir) {
  ProcessResult result;
  Command c = parse(command);
  if (!c.ok) return result;
  std::string line;
  for (const std::string &w : c.words) line += (line.empty() ? "" : " ") + quoted(w);

  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  CreatePipe(&out_read, &out_write, &sa, 0);
  CreatePipe(&err_read, &err_write, &sa, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE in = open_file(c.in, false);
  HANDLE out_file = c.out.empty() ? nullptr : open_file(c.out, true);
  HANDLE err_file = c.err.empty() ? nullptr : open_file(c.err, true);

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out_file != nullptr ? out_file : out_write;
  si.hStdError = c.err_to_out ? si.hStdOutput : err_file != nullptr ? err_file : err_write;
  PROCESS_INFORMATION pi = {};
  std::wstring wline = wide(line);
  std::wstring wdir = wide(dir);
  BOOL started = CreateProcessW(nullptr, &wline[0], nullptr, nullptr, TRUE, 0, nullptr,
                                dir.empty() ? nullptr : wdir.c_str(), &si, &pi);
  CloseHandle(out_write);
  CloseHandle(err_write);
  for (HANDLE h : {in, out_file, err_file})
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  std::thread err_reader(drain, err_read, &result.err);
  drain(out_read, &result.out);
  err_reader.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (!started) return result;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  result.exited = true;
  result.status = static_cast<int>(code);
  return result;
}

}  // namespace test_support
