// The CD module's entry point: libcdio's functions, for the program to call.
#include "outside/cdioapi.h"

#include <cdio/version.h>

extern "C" __attribute__((visibility("default"))) const CdioApi *zvCdioApi() {
    static const CdioApi api{
        .version = cdio_version_string,
        .get_devices = &cdio_get_devices,
        .free_device_list = &cdio_free_device_list,
        .open = &cdio_open,
        .destroy = &cdio_destroy,
        .get_hwinfo = &cdio_get_hwinfo,
        .get_drive_cap = &cdio_get_drive_cap,
        .get_first_track_num = &cdio_get_first_track_num,
        .get_num_tracks = &cdio_get_num_tracks,
        .get_track_lsn = &cdio_get_track_lsn,
        .get_track_format = &cdio_get_track_format,
        .get_track_pregap_lsn = &cdio_get_track_pregap_lsn,
        .get_cdtext = &cdio_get_cdtext,
        .cdtext_get_const = &cdtext_get_const,
        .mmc_mode_sense_10 = &mmc_mode_sense_10,
        .mmc_start_stop_unit = &mmc_start_stop_unit,
        .mmc_close_tray = &mmc_close_tray,
        .mmc_prevent_allow_medium_removal = &mmc_prevent_allow_medium_removal,
        .mmc_get_tray_status = &mmc_get_tray_status,
        .cddap_identify_cdio = &cdio_cddap_identify_cdio,
        .cddap_open = &cdio_cddap_open,
        .cddap_speed_set = &cdio_cddap_speed_set,
        .cddap_close_no_free_cdio = &cdio_cddap_close_no_free_cdio,
        .paranoia_init = &cdio_paranoia_init,
        .paranoia_free = &cdio_paranoia_free,
        .paranoia_modeset = &cdio_paranoia_modeset,
        .paranoia_seek = &cdio_paranoia_seek,
        .paranoia_read_limited = &cdio_paranoia_read_limited,
    };
    return &api;
}
