# Included by ctest after the gtest suites' discovered tests (tests/CMakeLists.txt).
# The label "sweep" selects the seeded sweeps that take other seeds and more mixtures from
# the environment (README); CI runs them at their fixed seed with every other test.
foreach(t EnvelopeSweep.EveryPointIsASaturationPointAndTheCriticalPointJoinsTheEdges
          FlashNarrowEnvelope.PTInsideWindowBelowHalfKelvinFindsTheStableState
          PackageSweep.EveryStateFlashStable
          PackageSweep.EveryAnswerStableAndEveryEdgeFound
          StableStateSweep.ColdGasWithHeaviesTracesAndWaterFlashToTheStableState
          ThreePhaseSweep.EveryPhaseSetChangeFoundAndEveryAnswerStable)
  set_tests_properties(${t} PROPERTIES LABELS sweep TIMEOUT 900)
endforeach()
set_tests_properties(FlashSweep.EveryAnswerCertifiedAndNoStateMissed PROPERTIES TIMEOUT 900)
