// Writes the benchmark pictures as BMP files into the current folder, for
// the whole-process benchmark and for potrace.

#include <cstdio>
#include <fstream>
#include <string>

#include "pictures.h"

int main() {
  using namespace pixtrace::bench;
  struct {
    const char* name;
    std::string (*make)(int);
    int size;
  } pictures[] = {
      {"logo-2000.bmp", Logo, 2000},
      {"logo-16000.bmp", Logo, 16000},
      {"checker-4000.bmp", Checkerboard, 4000},
      {"noise-4000.bmp", RandomNoise, 4000},
      {"eightbit-4000.bmp", EightBit, 4000},
  };
  for (const auto& picture : pictures) {
    std::ofstream(picture.name, std::ios::binary) << picture.make(picture.size);
    std::printf("%s\n", picture.name);
  }
  return 0;
}
