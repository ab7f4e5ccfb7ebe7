# Holds the source tree's floors: a file in src/ includes only from its own
# folder or a floor below it. The floors and their folders are listed once,
# in cmake/Floors.cmake, which the build reads too: model/ is the ground
# floor; store/ (everything on disk) stands on it, platform/ on store/,
# widgets/ on platform/; the features stand on those and do not include one
# another; app/ and cli/ are on top. Run as
#   cmake -DSRC=<src dir> -P FloorCheck.cmake
#
# What each floor may use besides the floors below it:
#   model/     the C++ standard library only, and of it no threads: no
#              POSIX or other system header, no SQLite, no Qt, no <thread>,
#              <mutex>, <atomic> and their kind;
#   store/     the standard library, POSIX, SQLite and threads, but no Qt;
#   platform/ and up: Qt as well.
#
# Every folder of src/ is a floor's: one the list does not name is refused,
# and so is an include that names such a folder, since no rule would hold
# either. Of the files at the top of src/ only main.cpp is allowed; it may
# include from every floor.
#
# Every include names its file from src/ ("store/AtomicFile.h"), or from its
# own folder. An include written with "../" is refused wherever it stands,
# since it hides the floor it reaches; the message names the floor it would
# reach. Includes are read with any spacing around the '#', in quotes or in
# angle brackets. An include whose first folder is neither a floor nor a
# folder of src/ (<QtWidgets/QWidget>, <sys/stat.h>) is from outside the
# tree.
cmake_minimum_required(VERSION 3.25) # IN_LIST, cmake_path

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Floors.cmake)

# The headers of the C++ standard library (C++23), the only ones model/ may
# name in angle brackets. The C library appears in its <cxxx> form.
set(standard_headers
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
    condition_variable coroutine deque exception execution expected filesystem flat_map flat_set format
    forward_list fstream functional future generator initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map mdspan memory memory_resource mutex new numbers numeric optional
    ostream print queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
    source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token streambuf string
    string_view strstream syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
    cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
# Standard, but threads: they belong to store/.
set(thread_headers
    thread mutex shared_mutex condition_variable future atomic stop_token semaphore latch barrier)
# The system's own headers: they belong to store/.
set(system_header_regex
    "^(sys|arpa|net|netinet|linux|asm|bits|mach|CoreFoundation)/|^(unistd|fcntl|pwd|grp|dirent|pthread|semaphore|poll|sched|spawn|syslog|termios|dlfcn|fnmatch|glob|libgen|mqueue|netdb|utime|utmpx|wordexp|ftw|langinfo|iconv|regex|strings|aio|stdatomic|threads|windows|io|direct|process|malloc|alloca|execinfo|paths|err)\\.h$")

set(faults "")
# Every folder of src/ stands on a floor.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(entry ${entries})
    if(IS_DIRECTORY ${SRC}/${entry} AND NOT DEFINED KBZ_FLOOR_${entry})
        string(APPEND faults "  ${entry}/: a folder with no floor (cmake/Floors.cmake names every floor's folders)\n")
    endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.cc ${SRC}/*.cxx
     ${SRC}/*.inl ${SRC}/*.ipp)
foreach(file ${files})
    string(REGEX MATCH "^[^/]+" from "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    if(NOT folder AND NOT file STREQUAL "main.cpp")
        string(APPEND faults "  ${file}: a file at the top of src/, on no floor (only main.cpp stands there)\n")
        continue()
    endif()
    file(STRINGS ${SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1" mark "${line}")
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\2" path "${line}")
        string(STRIP "${line}" line)

        # "../": refused in every file of src/, main.cpp included.
        if(path MATCHES "(^|/)\\.\\.(/|$)")
            if(folder)
                set(reached "${folder}/${path}")
            else()
                set(reached "${path}")
            endif()
            cmake_path(NORMAL_PATH reached)
            if(reached MATCHES "^\\.\\./")
                set(where "outside src/")
            else()
                string(REGEX MATCH "^[^/]+" where "${reached}")
                set(where "${where}/")
            endif()
            string(APPEND faults "  ${file}: ${line}  (written with ../; it reaches ${where})\n")
            continue()
        endif()

        # A folder with no floor is refused above; its files are held to
        # nothing more.
        if(folder AND NOT DEFINED KBZ_FLOOR_${from})
            continue()
        endif()

        # Includes of the tree, named from src/: of a floor's folder, which
        # must stand below the file's own (main.cpp stands above them all),
        # or of a folder with no floor.
        string(REGEX MATCH "^[^/]+" to "${path}")
        if(path MATCHES "/" AND DEFINED KBZ_FLOOR_${to})
            if(folder AND NOT to STREQUAL from AND NOT KBZ_FLOOR_${to} LESS KBZ_FLOOR_${from})
                string(APPEND faults "  ${file}: ${line}  (runs upward or sideways to ${to}/)\n")
            endif()
            continue()
        endif()
        if(path MATCHES "/" AND IS_DIRECTORY ${SRC}/${to})
            string(APPEND faults "  ${file}: ${line}  (${to}/ is a folder with no floor)\n")
            continue()
        endif()
        if(NOT folder)
            continue() # main.cpp: the standard library, the system and Qt alike
        endif()
        # Includes of the file's own folder.
        if(mark STREQUAL "\"" AND EXISTS ${SRC}/${folder}/${path})
            continue()
        endif()

        # What the floor may use from outside the tree. A quoted name that is
        # not in the tree is searched for like an angled one, so it is held
        # to the same rules, but for the list of standard headers (a
        # generated header is quoted).
        if(from STREQUAL "model")
            if(path IN_LIST thread_headers)
                string(APPEND faults "  ${file}: ${line}  (threads belong to store/, not model/)\n")
            elseif(path MATCHES "^sqlite3")
                string(APPEND faults "  ${file}: ${line}  (SQLite belongs to store/, not model/)\n")
            elseif(path MATCHES "${system_header_regex}")
                string(APPEND faults "  ${file}: ${line}  (the system's headers belong to store/, not model/)\n")
            elseif(mark STREQUAL "<" AND NOT path IN_LIST standard_headers)
                string(APPEND faults "  ${file}: ${line}  (model/ uses the C++ standard library only)\n")
            endif()
        elseif(from STREQUAL "store" AND path MATCHES "^Q")
            string(APPEND faults "  ${file}: ${line}  (Qt begins at platform/, not store/)\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "These folders, files and includes break the floors of the source tree:\n${faults}")
endif()
