# The backend a configure accepts, in a copy of the tree to which a backend "extra" was added as the
# README tells a user to: configure stops with a message that names the tree's backends, extra
# among them, for a name that is none of them, and goes through for extra.
# cmake -DSOURCE=<tree> -DWORK=<scratch folder> -DGENERATOR=<generator> -DCC=<c> -DCXX=<c++> -P this
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/src ${SOURCE}/tools DESTINATION ${WORK}/tree)

file(WRITE ${WORK}/tree/src/interfaces/extra/CMakeLists.txt
    "add_library(kv_extra OBJECT ../dummy/dummyIF.cpp)\n"
    "target_include_directories(kv_extra PRIVATE \${PROJECT_SOURCE_DIR}/src)\n")
file(READ ${WORK}/tree/src/CMakeLists.txt folders)
string(REPLACE "add_subdirectory(interfaces/dummy)\n"
    "add_subdirectory(interfaces/dummy)\nadd_subdirectory(interfaces/extra)\n" folders "${folders}")
file(WRITE ${WORK}/tree/src/CMakeLists.txt "${folders}")

# Runs configure with the backend into its own build folder; its status and its error text with
# every run of blanks and line breaks made one blank, since CMake wraps a message.
function(configure backend statusOut errorOut)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${WORK}/tree -B ${WORK}/build-${backend} -G ${GENERATOR}
                -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DTARNWELL_BACKEND=${backend}
                -DTARNWELL_TESTS=OFF -DTARNWELL_BENCH=OFF
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    set(${statusOut} ${status} PARENT_SCOPE)
    set(${errorOut} "${error}" PARENT_SCOPE)
endfunction()

configure(nosuch status error)
if(status EQUAL 0)
    message(FATAL_ERROR "configure took the backend nosuch, which the tree does not have")
endif()
set(expected "TARNWELL_BACKEND is \"nosuch\", which is no backend of this tree. Its backends: dummy, extra.")
string(FIND "${error}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "configure failed without the message\n  ${expected}\nbut with\n  ${error}")
endif()

configure(extra status error)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure refused the added backend extra: ${error}")
endif()
# file(STRINGS) keeps the list's separator escaped.
file(STRINGS ${WORK}/build-extra/CMakeCache.txt choices REGEX "^TARNWELL_BACKEND-STRINGS:")
if(NOT "${choices}" STREQUAL "TARNWELL_BACKEND-STRINGS:INTERNAL=dummy\\;extra")
    message(FATAL_ERROR "the cache offers other backends than dummy and extra: ${choices}")
endif()
