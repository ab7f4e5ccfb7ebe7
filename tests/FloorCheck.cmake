# Holds the source tree's floors: a file in src/ includes only from its own
# folder or a floor below it. model/ is the ground floor; platform/ stands
# on it, widgets/ on platform/; the subsystems stand on those and do not
# include one another; app/ and cli/ are on top. Run as
#   cmake -DSRC=<src dir> -P FloorCheck.cmake
set(floor_model 0)
set(floor_store 1)
set(floor_platform 2)
set(floor_widgets 3)
foreach(dir browse edit query print backup)
    set(floor_${dir} 4)
endforeach()
set(floor_app 5)
set(floor_cli 5)

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(faults "")
foreach(file ${files})
    string(REGEX MATCH "^[^/]+" from "${file}")
    if(NOT DEFINED floor_${from})
        continue() # main.cpp, the generated version header
    endif()
    file(STRINGS ${SRC}/${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" to "${line}")
        if(to STREQUAL from OR NOT DEFINED floor_${to})
            continue()
        endif()
        if(NOT floor_${to} LESS floor_${from})
            string(APPEND faults "  ${file}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "These includes run upward or sideways between floors:\n${faults}")
endif()
