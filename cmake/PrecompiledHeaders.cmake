# Precompiled headers. Nearly every file includes the same Qt and standard
# headers, and parsing them is most of a file's compile time: each kind of
# target parses them once into a precompiled header that one target of the
# kind owns and the others reuse, being compiled with the same options.
# Off (-DPANTRIX_PRECOMPILED_HEADERS=OFF), every file includes what it names,
# which is what a file must do anyway: the header only saves time.

set(PANTRIX_PCH_CORE
  <algorithm> <functional> <memory> <optional> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash>
  <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QRegularExpression> <QtCore/QSet>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>)
set(PANTRIX_PCH_WIDGETS ${PANTRIX_PCH_CORE}
  <QtGui/QColor> <QtGui/QFont> <QtGui/QKeyEvent>
  <QtWidgets/QAbstractItemView> <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox>
  <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QTableView>
  <QtWidgets/QToolBar> <QtWidgets/QWidget>)
# The tests' header holds the printers forced into every test file.
set(PANTRIX_PCH_TESTS ${PANTRIX_PCH_WIDGETS}
  <gtest/gtest.h> <QtTest/QTest> "${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h")

# The owner precompiles the headers; the others of its kind reuse them.
function(pantrix_share_precompiled_headers owner headers)
  target_precompile_headers(${owner} PRIVATE ${${headers}})
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()

# After the targets are made (the top folder's end):
# pantrix_share_library_precompiled_headers().
function(pantrix_share_library_precompiled_headers)
  # Libraries without widgets.
  pantrix_share_precompiled_headers(pantrix_core PANTRIX_PCH_CORE
    pantrix_sheets pantrix_platform pantrix_passwords pantrix_db pantrix_database pantrix_trade pantrix_options
    pantrix_reportgrid_model pantrix_reports pantrix_print_engine pantrix_print_templates)
  # Libraries of widgets (the window libraries take it as they are made:
  # pantrix_forms_library).
  pantrix_share_precompiled_headers(pantrix_widgets PANTRIX_PCH_WIDGETS pantrix_reportgrid pantrix_print)
endfunction()
