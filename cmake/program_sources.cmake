# The platform's, the screen reader's and the program's sources, the
# front door every front end reads the command line through, and what a
# board of a hall tells it: one list for every build, the native one and
# the browser's. Set kalvendrome_src to the src folder first.
file(GLOB_RECURSE kalvendrome_platform_sources CONFIGURE_DEPENDS ${kalvendrome_src}/platform/*.cpp)
file(GLOB kalvendrome_reader_sources CONFIGURE_DEPENDS ${kalvendrome_src}/reader/*.cpp)
file(GLOB kalvendrome_program_sources CONFIGURE_DEPENDS
  ${kalvendrome_src}/clock/*.cpp ${kalvendrome_src}/clock/methods/*.cpp ${kalvendrome_src}/game/*.cpp ${kalvendrome_src}/screens/*.cpp
  ${kalvendrome_src}/sound/*.cpp)
set(kalvendrome_front_door_sources ${kalvendrome_src}/hosts/front_door.cpp ${kalvendrome_src}/hosts/hall/hall_options.cpp
    ${kalvendrome_src}/hosts/hall/hall_address.cpp)
set(kalvendrome_board_sources ${kalvendrome_src}/hosts/hall/board_messages.cpp ${kalvendrome_src}/hosts/hall/json_out.cpp
    ${kalvendrome_src}/hosts/hall/board_report.cpp)
