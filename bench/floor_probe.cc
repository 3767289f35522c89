// The floor of a conversion, the least a process can do for the same
// picture on this machine: start, read the bitmap (from the page cache once
// it has been read before), and write as many bytes as the script has to a
// fresh file, block by block as they would be produced, then close it.
//
//   floor_probe BITMAP SCRIPT_BYTES OUTPUT
//
// OUTPUT must not exist (the benchmark removes it before each run).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 256 * 1024;  // the script file's buffer

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor_probe BITMAP SCRIPT_BYTES OUTPUT\n");
    return 2;
  }
  std::vector<char> block(kBlock);

  int in = open(argv[1], O_RDONLY);
  if (in < 0) Fail(argv[1]);
  unsigned long long sum = 0;  // every byte looked at, so none is skipped
  for (;;) {
    ssize_t got = read(in, block.data(), block.size());
    if (got < 0) Fail("read");
    if (got == 0) break;
    for (ssize_t i = 0; i < got; i += 64)
      sum += static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
  }
  close(in);

  int out = open(argv[3], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) Fail(argv[3]);
  unsigned long long left = std::strtoull(argv[2], nullptr, 10);
  while (left > 0) {
    const std::size_t size = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
    // Each block produced anew, as the program's lines are.
    std::memset(block.data(), static_cast<int>('0' + (left & 7) + (sum & 1)), size);
    const char* data = block.data();
    std::size_t rest = size;
    while (rest > 0) {
      ssize_t written = write(out, data, rest);
      if (written < 0) Fail("write");
      data += written;
      rest -= static_cast<std::size_t>(written);
    }
    left -= size;
  }
  if (close(out) != 0) Fail("close");
  return 0;
}
