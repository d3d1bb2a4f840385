# JUCE's recommended warnings, applied to the project's own files only and made errors there.
# JUCE's module sources are compiled into the same targets, so the flags go on the source
# files rather than on the targets.

if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (ORV_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized
        -Wunused-parameter -Wsign-compare -Wsign-conversion -Wunreachable-code
        -Wcast-align -Wno-implicit-fallthrough -Wno-maybe-uninitialized
        -Wno-ignored-qualifiers -Wswitch-enum
        -Wredundant-decls -Wno-strict-overflow -Wshadow
        -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant
        -Werror)
elseif (CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set (ORV_WARNING_FLAGS
        -Wall -Wshadow-all -Wshorten-64-to-32 -Wstrict-aliasing
        -Wuninitialized -Wunused-parameter -Wconversion -Wsign-compare
        -Wint-conversion -Wconditional-uninitialized -Wconstant-conversion
        -Wsign-conversion -Wbool-conversion -Wextra-semi -Wunreachable-code
        -Wcast-align -Wshift-sign-overflow -Wmissing-prototypes
        -Wno-ignored-qualifiers -Wswitch-enum
        -Wpedantic -Wdeprecated
        -Wzero-as-null-pointer-constant -Wunused-private-field
        -Woverloaded-virtual -Wreorder
        -Winconsistent-missing-destructor-override
        -Werror)
else()
    set (ORV_WARNING_FLAGS "")
endif()

# Marks the given files (the project's own) for the warning flags above. Source properties are
# per directory, so call this in the directory that defines the target using them.
function (orv_own_sources)
    set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "${ORV_WARNING_FLAGS}")
endfunction()
