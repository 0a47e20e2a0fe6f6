// CRC-32 kernels on buffers in memory, and CCRC32::file_crc on a file held in memory by tmpfs
// (/dev/shm), so that the figure is the page-cache read plus the kernel, without the disk.
//
// The file is ZWIL_BENCH_CRC_FILE_MIB MiB (default 1024) and is removed when the program ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "crc32_kernel.h"
#include "file_crc32.h"
#ifdef ZWIL_BENCH_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// The start value is fixed, so each run measures the same bytes. Each byte is taken from the top
// of the 64-bit state, because the low bits of such a generator repeat after short periods.
std::vector<unsigned char> RandomBytes(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::uint64_t state = 0x243F6A8885A308D3ull;
  for (auto& byte : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<unsigned char>(state >> 56);
  }
  return bytes;
}

// The kernel is a template argument, so one body serves all of them and each instance calls its
// kernel directly. The buffer is filled before the timed loop, and each pass starts again from CRC
// 0.
template <std::uint32_t (*Kernel)(std::uint32_t, const void*, std::size_t)>
void BM_Kernel(benchmark::State& state) {
  const auto data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  std::uint32_t crc = 0;
  for (auto _ : state) {
    crc = Kernel(0, data.data(), data.size());
    // Without this the compiler could drop the call, as nothing else reads the result.
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Whether the instructions exist is known only at run time, so the benchmark is registered
// everywhere and reports itself skipped where they are missing.
void BM_Crc32Clmul(benchmark::State& state) {
  if (!zwil::Crc32ClmulAvailable()) {
    state.SkipWithError("no carry-less multiplication on this processor");
    return;
  }
  BM_Kernel<zwil::Crc32UpdateClmul>(state);
}

// Arguments are buffer lengths in bytes: 1 << 10 is 1 KiB, 64 << 10 is 65,536 and 1 << 20 is 1
// MiB.
BENCHMARK(BM_Kernel<zwil::Crc32UpdateReference>)->Name("BM_Crc32Reference")->Arg(64 << 10);
BENCHMARK(BM_Kernel<zwil::Crc32UpdateSliced>)
    ->Name("BM_Crc32Sliced")
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20);
BENCHMARK(BM_Crc32Clmul)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_Kernel<zwil::Crc32Update>)->Name("BM_Crc32Update")->Arg(1 << 10)->Arg(1 << 20);

#ifdef ZWIL_BENCH_HAVE_ZLIB
// Gives zlib's function the signature BM_Kernel expects. zlib's length type can be narrower than
// size_t; the lengths registered below fit in it.
std::uint32_t ZlibCrc32(std::uint32_t crc, const void* data, std::size_t length) {
  return static_cast<std::uint32_t>(
      crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}
BENCHMARK(BM_Kernel<ZlibCrc32>)->Name("BM_ZlibCrc32")->Arg(1 << 10)->Arg(1 << 20);
#endif

// A file of random bytes in tmpfs, made on first use and removed at exit.
class MemoryFile {
 public:
  // The static is built on the first call, so a run that leaves out the file benchmark writes no
  // file. An empty path tells the caller that the file could not be made.
  static const std::string& Path() {
    static MemoryFile file;
    return file.path_;
  }
  // Unset, zero, negative or non-numeric settings give 1024 MiB; 256 gives 256 << 20 = 268,435,456
  // bytes. The constructor and the throughput figure both call this, so the variable must not
  // change in between.
  static std::size_t Size() {
    const char* mib = std::getenv("ZWIL_BENCH_CRC_FILE_MIB");
    const long value = mib != nullptr ? std::atol(mib) : 1024;
    return static_cast<std::size_t>(value > 0 ? value : 1024) << 20;
  }

 private:
  MemoryFile() {
    // With /tmp the figure may include a disk. The process id keeps simultaneous runs from sharing
    // a file.
    const char* directory = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(directory) + "/zwil-crc-bench-" + std::to_string(::getpid());
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      path_.clear();
      return;
    }
    // One 8 MiB block is written over and over, so the contents repeat, and generating them needs
    // little memory even for a large file.
    const auto block = RandomBytes(8 << 20);
    for (std::size_t left = Size(); left > 0;) {
      const std::size_t step = std::min(left, block.size());
      if (::write(fd, block.data(), step) != static_cast<ssize_t>(step)) {
        path_.clear();
        break;
      }
      left -= step;
    }
    ::close(fd);
  }
  ~MemoryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  std::string path_;
};

void BM_FileCrc(benchmark::State& state) {
  const std::string& path = MemoryFile::Path();
  if (path.empty()) {
    state.SkipWithError("cannot write the file in /dev/shm or /tmp");
    return;
  }
  zwil::CCRC32 checksum;
  for (auto _ : state) {
    bool failed = false;
    benchmark::DoNotOptimize(checksum.file_crc(path.c_str(), &failed));
    if (failed) state.SkipWithError("file_crc failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MemoryFile::Size()));
}
// Wall time is used so that waiting for the read counts as well as the CPU work. One pass over a
// large file is slow, and the two-second minimum asks for more passes to average.
BENCHMARK(BM_FileCrc)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
