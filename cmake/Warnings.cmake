# Warnings for our own targets: call vivivi_warnings(target). With
# VIVIVI_WERROR (the test script's builds) a warning fails the build.
# -Wextra includes unused parameters: a parameter a fixed signature needs
# but the body does not read stays unnamed (or named in a comment).
function(vivivi_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VIVIVI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
