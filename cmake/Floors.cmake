# The floors of the source tree, bottom up, written here once: the build
# (src/CMakeLists.txt) finds each floor's files by this list, and the floor
# check (tests/FloorCheck.cmake) holds every file of src/ to it. A folder of
# src/ that is not named here is refused by the check, so a new folder
# cannot stand outside the floors unnoticed.
#
#   model/      the ground floor: plain standard C++
#   store/      everything on disk
#   platform/   the screens' only way to the outside world; Qt from here up
#   widgets/    the helpers every screen shares
#   features    side by side: none includes another
#   app/, cli/  on top: they put the features together
#
# Sets KBZ_FLOOR_<folder> to the folder's floor (0 is the ground),
# KBZ_FOLDERS to every folder, bottom up, and KBZ_FEATURES to the features.

set(KBZ_FOLDERS)
macro(kbz_floor level)
    foreach(dir ${ARGN})
        set(KBZ_FLOOR_${dir} ${level})
        list(APPEND KBZ_FOLDERS ${dir})
    endforeach()
endmacro()

set(KBZ_FEATURES browse edit query print backup hours exchange)

kbz_floor(0 model)
kbz_floor(1 store)
kbz_floor(2 platform)
kbz_floor(3 widgets)
kbz_floor(4 ${KBZ_FEATURES})
kbz_floor(5 app cli)
