# The HOME the tests are given (cmake/Tamsik.cmake), before and after them:
#   cmake -D HOME_DIR=<folder> -D STEP=prepared|unchanged -P TestHome.cmake
# prepared: the folder is made anew, empty. unchanged: fails, naming what it holds, when a test wrote
# into it (a test that reaches for the user's files would have written into the user's own).
if(STEP STREQUAL "prepared")
  file(REMOVE_RECURSE "${HOME_DIR}")
  file(MAKE_DIRECTORY "${HOME_DIR}")
elseif(STEP STREQUAL "unchanged")
  if(NOT IS_DIRECTORY "${HOME_DIR}")
    message(FATAL_ERROR "The tests' HOME ${HOME_DIR} is gone.")
  endif()
  file(GLOB_RECURSE written LIST_DIRECTORIES true "${HOME_DIR}/*")
  if(written)
    list(SORT written)
    list(JOIN written "\n  " shown)
    message(FATAL_ERROR "The tests wrote under their HOME (${HOME_DIR}), where a user's files would be:\n  ${shown}")
  endif()
else()
  message(FATAL_ERROR "STEP must be prepared or unchanged, not '${STEP}'.")
endif()
