# Included by ctest after the gtest suites' discovered tests (tests/CMakeLists.txt).
foreach(t EnvelopeSweep.EveryPointIsASaturationPointAndTheCriticalPointJoinsTheEdges)
  set_tests_properties(${t} PROPERTIES LABELS sweep TIMEOUT 900)
endforeach()
set_tests_properties(FlashSweep.EveryAnswerCertifiedAndNoStateMissed PROPERTIES TIMEOUT 900)
