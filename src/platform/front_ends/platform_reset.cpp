// Back to a PC just switched on: every service's own state, in one place
// above them all, so no service has to know the others.
#include "platform/front_ends/host.h"
#include "platform/front_ends/record_listen.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/front_ends/screen_watch.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

void reset_platform() {
    reset_pc_model();
    reset_keyboard_state();
    reset_random_state();
    reset_screen_texts();
    reset_record_file();
    install_screen_watcher(nullptr);
    remove_screen_watchers();
    install_record_listener(nullptr);
}
