/* Starts a window program and reports, in milliseconds from the start, when its main window
 * was mapped and when it was first painted. Run on an X server whose root is black (Xvfb
 * -br) and without a window manager: a window counts as painted once the pixel in its middle
 * is no longer black. Then the program gets SIGTERM and is waited for.
 * Usage: firstpaint TITLE PROGRAM [ARGUMENTS...]   (TITLE: part of the window's name) */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int hasTitle(xcb_connection_t *c, xcb_window_t w, const char *title) {
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), NULL);
    int found = 0;
    if (r) {
        int n = xcb_get_property_value_length(r);
        char *name = strndup(xcb_get_property_value(r), (size_t)n);
        found = name && strstr(name, title) != NULL;
        free(name);
        free(r);
    }
    return found;
}

/* The pixel in the middle of the window, or -1 while it cannot be read. */
static long middlePixel(xcb_connection_t *c, xcb_window_t w) {
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!g)
        return -1;
    xcb_get_image_reply_t *img = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, (int16_t)(g->width / 2),
                      (int16_t)(g->height / 2), 1, 1, 0xffffffffu),
        NULL);
    free(g);
    if (!img)
        return -1;
    long pixel = 0;
    const uint8_t *data = xcb_get_image_data(img);
    int length = xcb_get_image_data_length(img);
    for (int i = 0; i < length && i < 4; ++i)
        pixel |= (long)data[i] << (8 * i);
    free(img);
    return pixel & 0xffffff;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: firstpaint TITLE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double start = now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double mapped = -1, painted = -1;
    xcb_window_t window = 0;
    while (mapped < 0 && now() - start < 30000) {
        xcb_generic_event_t *e = xcb_wait_for_event(c);
        if (!e)
            break;
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            xcb_map_notify_event_t *m = (xcb_map_notify_event_t *)e;
            if (!m->override_redirect && hasTitle(c, m->window, argv[1])) {
                mapped = now() - start;
                window = m->window;
            }
        }
        free(e);
    }
    while (window && now() - start < 30000) {
        long pixel = middlePixel(c, window);
        if (pixel > 0) {
            painted = now() - start;
            break;
        }
        usleep(500);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (mapped < 0 || painted < 0) {
        fprintf(stderr, "window \"%s\" %s\n", argv[1], mapped < 0 ? "never mapped" : "never painted");
        return 1;
    }
    printf("%.1f %.1f\n", mapped, painted);
    return 0;
}
