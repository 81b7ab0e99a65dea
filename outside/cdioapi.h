#pragma once

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/mmc.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

// The libcdio functions the program uses, from the CD module (zelvanore-cdio.so), which is
// the only part of the program linked against libcdio and its paranoia reader: a program
// that never touches a drive never maps them. Only the sources of outside/ include this.
struct CdioApi {
    const char *version; // cdio_version_string
    decltype(&::cdio_get_devices) get_devices;
    decltype(&::cdio_free_device_list) free_device_list;
    decltype(&::cdio_open) open;
    decltype(&::cdio_destroy) destroy;
    decltype(&::cdio_get_hwinfo) get_hwinfo;
    decltype(&::cdio_get_drive_cap) get_drive_cap;
    decltype(&::cdio_get_first_track_num) get_first_track_num;
    decltype(&::cdio_get_num_tracks) get_num_tracks;
    decltype(&::cdio_get_track_lsn) get_track_lsn;
    decltype(&::cdio_get_track_format) get_track_format;
    decltype(&::cdio_get_track_pregap_lsn) get_track_pregap_lsn;
    decltype(&::cdio_get_cdtext) get_cdtext;
    decltype(&::cdtext_get_const) cdtext_get_const;
    decltype(&::mmc_mode_sense_10) mmc_mode_sense_10;
    decltype(&::mmc_start_stop_unit) mmc_start_stop_unit;
    decltype(&::mmc_close_tray) mmc_close_tray;
    decltype(&::mmc_prevent_allow_medium_removal) mmc_prevent_allow_medium_removal;
    decltype(&::mmc_get_tray_status) mmc_get_tray_status;
    decltype(&::cdio_cddap_identify_cdio) cddap_identify_cdio;
    decltype(&::cdio_cddap_open) cddap_open;
    decltype(&::cdio_cddap_speed_set) cddap_speed_set;
    decltype(&::cdio_cddap_close_no_free_cdio) cddap_close_no_free_cdio;
    decltype(&::cdio_paranoia_init) paranoia_init;
    decltype(&::cdio_paranoia_free) paranoia_free;
    decltype(&::cdio_paranoia_modeset) paranoia_modeset;
    decltype(&::cdio_paranoia_seek) paranoia_seek;
    decltype(&::cdio_paranoia_read_limited) paranoia_read_limited;
};

// The CD module's functions, loaded on the first call (from any thread); null when the
// module cannot be loaded.
const CdioApi *cdioApi();
// For code that runs on a drive that was opened, which proves the module is there.
inline const CdioApi &cdio() {
    return *cdioApi();
}

inline constexpr char CdioModuleName[] = "zelvanore-cdio.so";
inline constexpr char CdioModuleEntryPoint[] = "zvCdioApi";
