# Included by ctest after the gtest suites' discovered tests (tests/CMakeLists.txt).
# The label "sweep" selects every seeded sweep: each takes other seeds and more cases from the
# environment (README); CI runs them at their fixed seed with every other test.
foreach(t EnvelopeSweep.EveryPointIsASaturationPointAndTheCriticalPointJoinsTheEdges
          FlashNarrowEnvelope.PTInsideWindowBelowHalfKelvinFindsTheStableState
          FlashPTSweep.EveryAnswerSaidSolvedIsTheStableStateOnEveryRoute
          FlashSweep.EveryAnswerCertifiedAndNoStateMissed
          GasRichLiquidSweep.EveryPTAnswerIsTheJudgesStableState
          PackageSweep.EveryStateFlashStable
          PhaseNameWalk.SeededBinariesAcrossTheLightComponentsCriticalTemperature
          PackageSweep.EveryAnswerStableAndEveryEdgeFound
          SaturationSweep.EveryPointTheJudgeFindsIsFoundAndHoldsUp
          SaturationSweep.BubblePressuresBesideACriticalPointAreTheFeedsOwn
          StableStateSweep.ColdGasWithHeaviesTracesAndWaterFlashToTheStableState
          ThreePhaseSweep.EveryPhaseSetChangeFoundAndEveryAnswerStable
          CaseDamageSweepTest.EachByteOfAManagerRecordOrLevelNameNamesWhatItEmpties
          CaseForgingSweepTest.ForgedCasesAreRefusedNamedOrWhole
          StdLiquidVolumeSweep.NoFeedReadsAGasRoot)
  set_tests_properties(${t} PROPERTIES LABELS sweep TIMEOUT 900)
endforeach()
