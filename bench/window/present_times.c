// Preloaded into the windowed program (LD_PRELOAD): notes the time of every present that
// reaches a window, one line of nanoseconds (CLOCK_MONOTONIC) each, to the file named by
// HIKAYA_PRESENT_TIMES. Presents of renderers without a window (the memory screen the
// engine's rasteriser draws into) are not frames the user sees, and are left out, unless
// HIKAYA_PRESENT_WINDOWLESS is set (a headless run, for comparison).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;

static FILE* out;
static int windowless;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*present)(SDL_Renderer*);
  static SDL_Window* (*windowOf)(SDL_Renderer*);
  if (!present) {
    present = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    windowOf = (SDL_Window * (*)(SDL_Renderer*)) dlsym(RTLD_NEXT, "SDL_RenderGetWindow");
    const char* path = getenv("HIKAYA_PRESENT_TIMES");
    if (path) out = fopen(path, "w");
    windowless = getenv("HIKAYA_PRESENT_WINDOWLESS") != NULL;
  }
  present(renderer);
  if (out && windowOf && (windowless || windowOf(renderer))) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(out);
  }
}
