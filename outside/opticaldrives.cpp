#include "outside/opticaldrives.h"

#include <cdio/cdio.h>

QStringList FindOpticalDrives() {
    QStringList drives;
    char **devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char **device = devices; *device; ++device)
        drives << QString::fromLocal8Bit(*device);
    cdio_free_device_list(devices);
    return drives;
}
