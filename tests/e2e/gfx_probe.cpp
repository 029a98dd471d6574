// Drives the real graphics layer through the calls the game never makes:
// windows placed at the given corners, pixels and lines on a null window,
// and save_window under the given name. Prints one line per window made.
//   gfx_probe NAME X,Y [X,Y ...]
#include "gfx/entry.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/display.h"
#include "gfx/system.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    gfx_init();
    window_pixel(nullptr, 1, 1, 1);  // a null window is ignored
    clear_window(nullptr);
    destroy_window(nullptr);
    int saved = 1;
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2)
            return 2;
        BITMAP *window = new_window("probe", 40, 30, x, y);
        std::printf("window at %d,%d: %s\n", x, y, window ? "made" : "none");
        if (window && saved) {
            window_line(window, 0, 0, 39, 29, 1);
            saved = save_window(window, argv[1]);
        }
        destroy_window(window);
    }
    gfx_exit();
    return saved;
}
END_OF_MAIN()
