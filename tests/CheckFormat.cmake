# Checks that every C++ source of the program, its tests and benchmarks is formatted as
# .clang-format says; names each file that is not.
#   cmake -DROOT=<repository> -P CheckFormat.cmake
if(NOT DEFINED ROOT)
    message(FATAL_ERROR "CheckFormat.cmake: ROOT is not set")
endif()
find_program(CLANG_FORMAT clang-format)
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found (Debian: clang-format, in scripts/lib/common.sh)")
endif()

set(files)
foreach(folder core numedit table ui resources tests bench)
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    list(APPEND files ${found})
endforeach()
if(NOT files)
    message(FATAL_ERROR "no C++ sources found below ${ROOT}")
endif()
list(SORT files)
list(LENGTH files count)

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "files above are not formatted: run clang-format -i on them")
endif()
message(STATUS "${count} files formatted as .clang-format says")
