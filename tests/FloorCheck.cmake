# Holds the source tree's floors: a file in src/ includes only from its own
# folder or a floor below it. model/ is the ground floor; store/ (everything
# on disk) stands on it, platform/ on store/, widgets/ on platform/; the
# subsystems stand on those and do not include one another; app/ and cli/
# are on top. Run as
#   cmake -DSRC=<src dir> -P FloorCheck.cmake
#
# What each floor may use besides the floors below it:
#   model/     the C++ standard library only, and of it no threads: no
#              POSIX or other system header, no SQLite, no Qt, no <thread>,
#              <mutex>, <atomic> and their kind;
#   store/     the standard library, POSIX, SQLite and threads, but no Qt;
#   platform/ and up: Qt as well.
#
# Every include names its file from src/ ("store/AtomicFile.h"), or from its
# own folder. An include written with "../" is refused wherever it stands,
# since it hides the floor it reaches; the message names the floor it would
# reach. Includes are read with any spacing around the '#', in quotes or in
# angle brackets.
cmake_minimum_required(VERSION 3.25) # IN_LIST, cmake_path

set(floor_model 0)
set(floor_store 1)
set(floor_platform 2)
set(floor_widgets 3)
foreach(dir browse edit query print backup exchange)
    set(floor_${dir} 4)
endforeach()
set(floor_app 5)
set(floor_cli 5)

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

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.cc ${SRC}/*.cxx
     ${SRC}/*.inl ${SRC}/*.ipp)
set(faults "")
foreach(file ${files})
    string(REGEX MATCH "^[^/]+" from "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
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

        if(NOT DEFINED floor_${from})
            continue() # main.cpp at the top of src/
        endif()

        # Includes of the tree, named from src/.
        string(REGEX MATCH "^[^/]+" to "${path}")
        if(path MATCHES "/" AND DEFINED floor_${to})
            if(NOT to STREQUAL from AND NOT floor_${to} LESS floor_${from})
                string(APPEND faults "  ${file}: ${line}  (runs upward or sideways to ${to}/)\n")
            endif()
            continue()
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
    message(FATAL_ERROR "These includes break the floors of the source tree:\n${faults}")
endif()
