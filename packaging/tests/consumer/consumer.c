/* Uses the installed engine as another program would: searches the directory given by name and
 * prints the number of duplicated files found. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <time.h>
#include <zwilscan.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: zwilscan_consumer DIR\n");
    return 2;
  }
  ZwilCreateObj();
  if (ZwilStartFileSearching() != ZWIL_OK || ZwilAddSearchDirectory(argv[1]) != ZWIL_OK ||
      ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, NULL) != ZWIL_OK) {
    fprintf(stderr, "zwilscan_consumer: the search could not be started\n");
    ZwilDestroyObj();
    return 1;
  }
  const struct timespec pause = {0, 10 * 1000 * 1000};
  while (ZwilIsSearching() != 0) nanosleep(&pause, NULL);
  printf("%d\n", (int)ZwilGetDuplicatedFileInfoSize());
  ZwilDestroyObj();
  return 0;
}
