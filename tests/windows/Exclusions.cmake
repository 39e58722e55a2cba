# What the Windows suite leaves out, each with the reason; the one place that says so.
# Everything else builds for Windows and runs under Wine.

# Whole folders.
set(DURF_WINDOWS_EXCLUDED_FOLDERS
  # Checks the Linux install tree (bin/, lib/durfkapitaal/, share/) and its symbolic link;
  # the Windows package is one folder (packaging/windows.cmake).
  install
  # A screen reader's client over the AT-SPI bus of a Linux desktop, under Xvfb.
  a11y)

# Single test programs.
set(DURF_WINDOWS_EXCLUDED_PROGRAMS
  # Asks the X server, through xcb, what the window manager did with the host's windows.
  e2e_HostScreenTest
  # Reads the ELF dynamic symbol table with nm; tests/windows/check-exports reads the DLL's
  # export table instead (windows_ExportTable).
  e2e_ExportsTest)

# Single cases, as --gtest_filter patterns.
set(DURF_WINDOWS_EXCLUDED_CASES
  # The Linux desktop's stand-in for the shell (DesktopShell: Windows paths translated onto
  # this system, programs started through QProcess, documents through the desktop's browser);
  # on Windows the module calls the shell itself (WindowsShell), which win_WindowsShellTest asks.
  DesktopLaunch.* DesktopLaunchers.* Cases/PathTranslation.* Cases/ProgramResolution.*
  Cases/HelpFileOpening.*
  # The registry file's place without a usable XDG_CONFIG_HOME: ~/.config on Linux, the
  # application data folder on Windows.
  Cases/RegistryFileName.FollowsTheEnvironment/DefaultConfig
  Cases/RegistryFileName.FollowsTheEnvironment/RelativeConfigIgnored
  # Directory names with '?' and ':' in them, and two table files whose names differ only in
  # case, neither of which a Windows folder can hold; a table file that is a dangling symbolic
  # link.
  # ("file:x?mode=memory", "file:%1/y?mode=memory&cache=shared", "a?b#c")
  Paths/AliasPathTest.NamesADirectoryOfThatLiteralName/0 Paths/AliasPathTest.NamesADirectoryOfThatLiteralName/1
  Paths/AliasPathTest.NamesADirectoryOfThatLiteralName/3
  *RefusedImport.*TwoFilesForOneTable *RefusedImport.*UnreadableTable
  # The host copied alone into an empty folder: on Linux it starts and says the library is
  # missing; a Windows program without its DLLs beside it never starts.
  Cases/HostMissing.SaysWhatInOneLineExitsNonZeroAndChangesNothing/Library)
