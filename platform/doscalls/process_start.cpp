// The start time of a process, which tells a living process from a later one that got its id.
#include <pm/doscalls.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

APIRET DosQueryProcessStart(PID pid, ULONGLONG* pullStart) {
  pthread_testcancel();
  if (!pullStart) return ERROR_INVALID_PARAMETER;
  *pullStart = 0;
  if (pid == 0 || pid > static_cast<PID>(INT_MAX)) return ERROR_INVALID_PROCID;
  char path[32];
  snprintf(path, sizeof path, "/proc/%u/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_INVALID_PROCID;
  char stat[1024];
  ssize_t length = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (length <= 0) return ERROR_INVALID_PROCID;
  stat[length] = '\0';
  // The command name in parentheses may hold anything, blanks and parentheses too: the fields that
  // follow it start after its last ')'. Then: state (field 3) ... starttime (field 22).
  const char* field = strrchr(stat, ')');
  if (!field || field[1] != ' ') return ERROR_INVALID_PROCID;
  field += 2;
  if (*field == 'Z' || *field == 'X') return ERROR_INVALID_PROCID;
  for (int index = 3; index < 22; ++index) {
    field = strchr(field, ' ');
    if (!field) return ERROR_INVALID_PROCID;
    ++field;
  }
  char* end = nullptr;
  unsigned long long start = strtoull(field, &end, 10);
  if (end == field) return ERROR_INVALID_PROCID;
  *pullStart = start;
  return NO_ERROR;
}
