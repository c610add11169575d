/* Test-only LD_PRELOAD shim for Wine (32-bit), loaded by tests/wine/wine-run.sh
 * into every Wine process of the test harness. Built with the native compiler
 * (-m32 -shared -fPIC), never linked into a driver.
 *
 * 1. Fakes the modem-control ioctls (TIOCMGET, TIOCMSET, TIOCMBIS, TIOCMBIC)
 *    on pseudo-terminals, which do not implement them. Wine polls TIOCMGET
 *    while a WaitCommEvent is pending and ends the wait with an error when it
 *    fails; with the shim, overlapped event waits and EscapeCommFunction
 *    (SETRTS/CLRRTS) work on a COM port mapped to a pty. Any other descriptor,
 *    request or successful call is left alone. Debian's i386 ntdll calls
 *    __ioctl_time64, so both entry points are interposed.
 * 2. Hides the machine's serial and parallel devices from Wine's port
 *    detection (mountmgr probes /dev/ttyS<n>, /dev/ttyUSB<n>, /dev/ttyACM<n>
 *    and /dev/lp<n> with access()), so that no COM port of the test prefix
 *    can lead to a real device. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

#define MAX_FDS 4096
static int modem_bits[MAX_FDS]; /* 0: not yet set */

static int is_pty(int fd) {
    struct stat st;
    if (fd < 0 || fd >= MAX_FDS || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    unsigned int maj = major(st.st_rdev);
    /* UNIX98 pty slaves (136-143) and the multiplexer's masters (5:2 / 128-135). */
    return (maj >= 136 && maj <= 143) || (maj >= 128 && maj <= 135) ||
           (maj == 5 && minor(st.st_rdev) == 2);
}

static int fake_modem(int fd, unsigned long request, int* arg) {
    int* bits = &modem_bits[fd];
    if (*bits == 0) *bits = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
    switch (request) {
        case TIOCMGET:
            *arg = *bits;
            return 0;
        case TIOCMSET:
            *bits = *arg | TIOCM_LE;
            return 0; /* never 0 again */
        case TIOCMBIS:
            *bits |= *arg;
            return 0;
        case TIOCMBIC:
            *bits = (*bits & ~*arg) | TIOCM_LE;
            return 0;
        default:
            return -1;
    }
}

static int shim(const char* name, ioctl_fn* real, int fd, unsigned long request, void* arg) {
    if (*real == 0) *real = (ioctl_fn)dlsym(RTLD_NEXT, name);
    if (*real == 0) {
        errno = ENOSYS;
        return -1;
    }
    int saved = errno;
    int result = (*real)(fd, request, arg);
    if (result == -1 && arg != 0 && (errno == ENOTTY || errno == EINVAL) &&
        (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
         request == TIOCMBIC) &&
        is_pty(fd)) {
        errno = saved;
        return fake_modem(fd, request, (int*)arg);
    }
    return result;
}

static ioctl_fn real_ioctl, real_ioctl_time64;

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return shim("ioctl", &real_ioctl, fd, request, arg);
}

int __ioctl_time64(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return shim("__ioctl_time64", &real_ioctl_time64, fd, request, arg);
}

typedef int (*access_fn)(const char*, int);
static access_fn real_access;

static int is_port_device(const char* path) {
    static const char* const prefixes[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/lp"};
    for (unsigned i = 0; path != 0 && i < sizeof prefixes / sizeof prefixes[0]; ++i) {
        size_t n = strlen(prefixes[i]);
        if (strncmp(path, prefixes[i], n) == 0 && path[n] >= '0' && path[n] <= '9') return 1;
    }
    return 0;
}

int access(const char* path, int mode) {
    if (is_port_device(path)) {
        errno = ENOENT;
        return -1;
    }
    if (real_access == 0) real_access = (access_fn)dlsym(RTLD_NEXT, "access");
    if (real_access == 0) {
        errno = ENOSYS;
        return -1;
    }
    return real_access(path, mode);
}
