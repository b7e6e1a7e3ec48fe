# The engine's source-control check-out, tested against a scripted database of its own.
tamsik_test(tamsik_engine_checkout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CPilvex_checkout_test.cpp
  DEPS tamsik_engine tamsik_com)
