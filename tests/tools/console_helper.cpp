// A console program for the runner's tests. Actions run in order, one per argument:
//   out:TEXT      write TEXT to stdout (escapes \n \r \\ \xHH are decoded), unbuffered
//   err:TEXT      the same on stderr
//   sleep:MS      wait MS milliseconds
//   exit:N        exit with code N
//   crash         abort with SIGSEGV
//   hang          sleep forever
//   flood:MB      write MB megabytes of numbered short lines as fast as possible
//   long:MB       write MB megabytes of "x" without a line break (then nothing more)
//   child:PIDFILE start a grandchild that sleeps forever and write its pid to PIDFILE
//   argv          print every following argument on its own line, framed by [ and ]
//   stdin         echo each line read from stdin as "in:LINE" until end of input
//   pid:FILE      write our own pid to FILE
//   ignoreterm    ignore SIGTERM from now on
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      if (n == 'x' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void Flood(long megabytes) {
  const long total = megabytes * 1024 * 1024;
  std::string buffer;
  buffer.reserve(1 << 16);
  long written = 0;
  long line = 0;
  while (written < total) {
    char text[64];
    const int len = std::snprintf(text, sizeof text, "line %09ld of the flood\n", line++);
    buffer.append(text, static_cast<size_t>(len));
    written += len;
    if (buffer.size() > 60000) {
      WriteAll(1, buffer);
      buffer.clear();
    }
  }
  WriteAll(1, buffer);
}

}  // namespace

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    const std::string verb = arg.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
    if (verb == "out") {
      WriteAll(1, Decode(value));
    } else if (verb == "err") {
      WriteAll(2, Decode(value));
    } else if (verb == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value.c_str())));
    } else if (verb == "exit") {
      return std::atoi(value.c_str());
    } else if (verb == "crash") {
      ::raise(SIGSEGV);
    } else if (verb == "hang") {
      for (;;) ::pause();
    } else if (verb == "long") {
      const std::string block(65536, 'x');
      for (long k = 0; k < std::atol(value.c_str()) * 16; ++k) WriteAll(1, block);
    } else if (verb == "flood") {
      Flood(std::atol(value.c_str()));
    } else if (verb == "child") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        for (;;) ::pause();
      }
      std::ofstream(value) << pid << "\n";
    } else if (verb == "pid") {
      std::ofstream(value) << ::getpid() << "\n";
    } else if (verb == "ignoreterm") {
      ::signal(SIGTERM, SIG_IGN);
    } else if (verb == "argv") {
      for (int j = i + 1; j < argc; ++j) WriteAll(1, std::string("[") + argv[j] + "]\n");
      return 0;
    } else if (verb == "stdin") {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        WriteAll(1, "in:" + line + "\n");
      }
    } else {
      WriteAll(2, "console_helper: unknown action " + arg + "\n");
      return 64;
    }
  }
  return 0;
}
