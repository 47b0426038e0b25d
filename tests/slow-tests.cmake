# The tests that take several seconds each (written by scripts/slow-tests.py
# from a full run: 2 s or more). Besides their binary's label they get
# the label "slow", so that "ctest -LE slow" is a quick loop. Read by ctest
# after the tests are discovered; a name no longer found is passed over.
set(pantrix_slow_tests
  tst_cashier "ScanHarnessTest.AThousandScansIntoTheCashierWithTheFocusInEveryFieldAreAThousandLinesOrRefusals"
  tst_cashier "ScanHarnessTest.ThreeHundredScansIntoAnOutgoingDocumentWithTheFocusInEachHeaderFieldInTurn"
  tst_cashier "ScanHarnessTest.ThreeHundredScansIntoTheLinesOfAnOutgoingDocument"
  tst_cashier "XServerScans.CodesPressedOnARealXServerAreScansWhereverTheFocusIs"
  tst_database "BackupTest.ACutCopyOrACopyOfAnotherDatabaseNeverReplacesTheStore"
  tst_database "CreateStore.CreationCopiesAndRestoreStillWorkAfterTheEngineWasIdle"
  tst_db "Cases/MasterClientFailure.SaysWhatToCheck/ServerDoesNotAnswer  # GetParam() = ServerDoesNotAnswer"
  tst_doceditor "EditorConflictTest.SavedSumsAreTheStoredLinesWhateverTheWindowShows"
  tst_forms_store "Cases/ExitBackupFlags.TheOptionFlagsSwitchCopiesOff/ReservOff  # GetParam() = ReservOff"
  tst_forms_store "Cases/ExitBackupFlags.TheOptionFlagsSwitchCopiesOff/YesterdayOff  # GetParam() = YesterdayOff"
  tst_forms_store "ExitBackupElsewhere.TheArchiveGetsTheOpenStoresOwnCopies"
  tst_forms_store "ServerStartupTest.AnOlderDatabaseOnTheMasterIsUpgradedThroughTheServer"
  tst_forms_store "ServerStartupTest.TheMasterReachesItsOwnDatabasesThroughTheServer"
  tst_forms_store "StartupTest.AStoreShownByAnotherCopyBringsThatCopyToTheFrontAndEndsQuietly"
  tst_forms_store "Update.TheButtonUpgradesEveryStoreAndClosesTheDialog"
  tst_hostile "HostileCorpus.EachFileIsRefusedByItsBoundOrReadWithinBounds"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/xlsx  # GetParam() = xlsx"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/ods  # GetParam() = ods"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/xls  # GetParam() = xls"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/csv  # GetParam() = csv"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/docx  # GetParam() = docx"
  tst_hostile "Readers/ReaderFuzz.NoCrashNoHangBoundedMemory/odt  # GetParam() = odt"
  tst_inventory "InventoryScanTest.AHundredScansWithTheFocusInTheHeaderAndTheLinesAllCount"
  tst_print "PrintFormsTest.EveryFormOnOneThirtyAndThreeHundredLines"
  tst_print "RuFormsTest.EveryFormOnOneThirtyAndThreeHundredLines"
  tst_print "RuFormsTest.TwoDialogsOnOnePartnerKeepBothSetsOfEntries"
  tst_print "UaFormsTest.EveryFormOnOneThirtyAndThreeHundredLines"
  tst_reportgrid "DingerFuzz.LoaderSurvivesRandomAndMutatedTexts"
  tst_sheets "HostileSheets.AnXlsxPartCutAnywhereIsADamagedFile"
  tst_sheets "HostileSheets.MutatedPartsReZippedNeverCrash"
  tst_tools "AdminBackup.ATargetThatIsADatabaseOrAnotherFileIsRefused"
  tst_tools "AdminCreateStoreKilled.LeavesNoHalfMadeStoreAndTheLeftoverGoesADayLater"
  tst_tools "AdminCreateStoreParallel.RacingCreationsInOneFolderAllSucceedWithFilesOfTheirOwn"
  tst_tools "ProgramCopies.ASecondCopyOnTheSameStoreRaisesTheFirstAndEnds"
  tst_tools "SeveralWorkstations.AMasterAndAClientAreSetUpAndCheckedWithoutAManualStep"
  tst_tools "Signals/ProgramSignal.EndsTheRunAsExitDoes/Hangup  # GetParam() = 1"
  tst_tools "Signals/ProgramSignal.EndsTheRunAsExitDoes/Int  # GetParam() = 2"
  tst_tools "Signals/ProgramSignal.EndsTheRunAsExitDoes/Term  # GetParam() = 15"
  tst_tour "Tour.EveryPageEditorAndDialogIsSeenAndUsable"
  tst_trade "ExchangeFtpTest.AServerThatDropsOrStopsAnsweringEndsTheDownloadWithAMessage"
  tst_trade "ExchangeFtpTest.DocumentsTravelBothWaysThroughTheServer"
  tst_trade "ExchangeFtpTest.WrongPasswordAndCancelGiveMessagesWithoutThePassword"
  tst_trade "ExchangeStoresTest.MutatedFilesImportWholeOrNotAtAll"
  tst_trade "KilledWriter.StoreStaysSoundWhereverItDies"
)
list(LENGTH pantrix_slow_tests pantrix_slow_count)
if(pantrix_slow_count GREATER 0)
  math(EXPR pantrix_slow_last "${pantrix_slow_count} - 1")
  foreach(i RANGE 0 ${pantrix_slow_last} 2)
    math(EXPR j "${i} + 1")
    list(GET pantrix_slow_tests ${i} pantrix_binary)
    list(GET pantrix_slow_tests ${j} pantrix_test)
    set_tests_properties(${pantrix_test} PROPERTIES LABELS "${pantrix_binary};slow")
  endforeach()
endif()
