# Renders the artwork again into a scratch folder and compares every file with the build's
# copy: the generator must give the same bytes on every run, or the plug-in would change from
# build to build.
#   cmake -DGENERATOR=... -DART_DIR=... -DSCRATCH=... -P CheckArtRepeats.cmake

file (REMOVE_RECURSE "${SCRATCH}")
execute_process (COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "the artwork generator failed: ${result}")
endif()

file (GLOB images RELATIVE "${SCRATCH}" "${SCRATCH}/*.png" "${SCRATCH}/*.jpg")
list (LENGTH images count)

if (NOT count EQUAL 27)
    message (FATAL_ERROR "expected 27 images, got ${count}")
endif()

foreach (image IN LISTS images)
    execute_process (COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${image}" "${ART_DIR}/${image}"
                     RESULT_VARIABLE different)

    if (different)
        message (FATAL_ERROR "${image} differs from the build's copy")
    endif()
endforeach()

file (REMOVE_RECURSE "${SCRATCH}")
