// netIsolate PROGRAM [ARGS...]: runs the program in a network namespace of its
// own where only the loopback device exists, so that any request beyond
// 127.0.0.1 fails at once. Where a new namespace is not permitted, the program
// runs as it is (with a note on standard error).
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool loopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: netIsolate PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    std::fprintf(stderr, "netIsolate: no network namespace (%s); running without isolation\n", std::strerror(errno));
  } else if (!loopbackUp()) {
    std::fprintf(stderr, "netIsolate: cannot bring the loopback device up (%s)\n", std::strerror(errno));
    return 1;
  }
  ::execv(argv[1], argv + 1);
  std::fprintf(stderr, "netIsolate: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
