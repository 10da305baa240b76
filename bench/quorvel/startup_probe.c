/* Starts one X program and measures, from its exec: when its window is mapped and first painted; its
 * proportional and resident set sizes 2 s after the start; its CPU time, wake-ups and repaints over
 * the idle seconds after that. Prints one line:
 *   map_ms paint_ms pss_kb rss_kb idle_cpu_ms idle_wakeups idle_repaints
 *
 * usage: startup_probe IDLE_SECONDS PROGRAM [ARGUMENTS...]   (on $DISPLAY, with no window manager)
 *
 * "Mapped" is the MapNotify of the first top-level window that is not override-redirect. "Painted" is
 * the first moment its image, read back with XGetImage every millisecond, is not of one colour: a
 * mapped window without background shows the black root under it, and one with a background pixel is
 * uniform until something is drawn. Repaints are counted as DAMAGE events on the window (any drawing,
 * even of the same pixels); wake-ups as the voluntary context switches of all the program's threads. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
  struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
  nanosleep(&t, NULL);
}

static void Fail(const char* what, pid_t child) {
  fprintf(stderr, "startup_probe: %s\n", what);
  if (child > 0) kill(child, SIGKILL);
  exit(1);
}

/* utime + stime of all the process's threads, in milliseconds (clock-tick resolution). */
static double CpuMs(pid_t pid) {
  char path[64], line[4096];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = '\0';
  /* The command name may hold blanks: fields are counted after its closing parenthesis. */
  char* p = strrchr(line, ')');
  if (!p) return -1;
  unsigned long utime = 0, stime = 0;
  if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

/* Voluntary context switches of all the process's threads: how often it went to sleep. */
static long Wakeups(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
  DIR* tasks = opendir(path);
  if (!tasks) return -1;
  long total = 0;
  struct dirent* task;
  while ((task = readdir(tasks))) {
    if (task->d_name[0] == '.') continue;
    char status[300], line[256];
    snprintf(status, sizeof status, "/proc/%d/task/%s/status", (int)pid, task->d_name);
    FILE* f = fopen(status, "r");
    if (!f) continue;
    long n;
    while (fgets(line, sizeof line, f)) {
      if (sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) total += n;
    }
    fclose(f);
  }
  closedir(tasks);
  return total;
}

/* A line of the process's memory summary ("Pss", "Rss"), in kB. */
static long MemoryKb(pid_t pid, const char* field) {
  char path[64], line[256], format[64];
  snprintf(format, sizeof format, "%s: %%ld kB", field);
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  long kb = -1;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, format, &kb) == 1) break;
  }
  fclose(f);
  return kb;
}

static int Uniform(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 1;
  XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return 1;
  unsigned long first = XGetPixel(image, 0, 0);
  int uniform = 1;
  for (int y = 0; y < a.height && uniform; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (XGetPixel(image, x, y) != first) {
        uniform = 0;
        break;
      }
    }
  }
  XDestroyImage(image);
  return uniform;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: startup_probe IDLE_SECONDS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  double idleMs = atof(argv[1]) * 1e3;
  Display* d = XOpenDisplay(NULL);
  if (!d) Fail("cannot open the display", 0);
  XSetErrorHandler(IgnoreErrors);
  int damageEvent, damageError;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) Fail("the server has no DAMAGE extension", 0);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  double start = Now();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) Fail("cannot fork", 0);

  /* 1. The map. */
  Window window = None;
  double mapped = 0;
  while (window == None) {
    if (Now() - start > 20000) Fail("no window was mapped within 20 s", child);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect && window == None) {
        window = e.xmap.window;
        mapped = Now();
      }
    }
    if (window == None) SleepMs(0.2);
  }
  Damage damage = XDamageCreate(d, window, XDamageReportRawRectangles);

  /* 2. The first paint. */
  double painted = 0;
  while (Uniform(d, window)) {
    if (Now() - start > 20000) Fail("the window was not painted within 20 s", child);
    SleepMs(1);
  }
  painted = Now();

  /* 3. Memory 2 s after the start, then CPU time and repaints over the idle period. */
  double settle = start + 2000 - Now();
  if (settle > 0) SleepMs(settle);
  long pss = MemoryKb(child, "Pss"), rss = MemoryKb(child, "Rss");
  double cpuBefore = CpuMs(child);
  long wakeupsBefore = Wakeups(child);
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }
  long repaints = 0;
  double idleEnd = Now() + idleMs;
  while (Now() < idleEnd) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damageEvent + XDamageNotify) ++repaints;
    }
    SleepMs(5);
  }
  double cpu = CpuMs(child) - cpuBefore;
  long wakeups = Wakeups(child) - wakeupsBefore;

  XDamageDestroy(d, damage);
  kill(child, SIGTERM);
  for (int i = 0; i < 200 && waitpid(child, NULL, WNOHANG) == 0; ++i) SleepMs(10);
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  XCloseDisplay(d);
  printf("%.1f %.1f %ld %ld %.0f %ld %ld\n", mapped - start, painted - start, pss, rss, cpu, wakeups,
         repaints);
  return 0;
}
