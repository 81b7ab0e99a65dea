#include "outside/opticaldrives.h"

#include "outside/cdioapi.h"

QStringList FindOpticalDrives() {
    QStringList drives;
    const CdioApi *api = cdioApi();
    if (!api)
        return drives;
    char **devices = api->get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char **device = devices; *device; ++device)
        drives << QString::fromLocal8Bit(*device);
    api->free_device_list(devices);
    return drives;
}
