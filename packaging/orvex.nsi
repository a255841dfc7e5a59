; The Windows installer: orvex.exe and its README in Program Files\ORVEX, a Start-menu shortcut
; that carries the Ctrl+Alt+A hotkey, an uninstaller and the entry in Add/Remove Programs.
; Its texts are English or Simplified Chinese, chosen by the user's language.
;
; packaging/windows.cmake runs it (make windows-package) with these defines:
;   VERSION       the project's version, 1.2.3 (the file name, Add/Remove Programs)
;   FILE_VERSION  the same with four numbers, 1.2.3.0 (the installer's version resource)
;   STAGE         the folder holding the files to install (a stripped orvex.exe, README.md)
;   ICON          the program's icon (.ico) for the installer and the uninstaller
;   OUTFILE       the installer to write
Unicode true
; ORVEX is a 64-bit program only; a 64-bit installer sees the 64-bit Program Files and registry
; as they are, without WOW64 redirection.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION | FILE_VERSION | STAGE | ICON | OUTFILE
  !error "VERSION, FILE_VERSION, STAGE, ICON and OUTFILE are set by packaging/windows.cmake"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVEX"
!define SHORTCUT "$SMPROGRAMS\ORVEX.lnk"

Name "ORVEX"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ORVEX"
; A new version goes where the one before it was put.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "ORVEX ${VERSION}"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one shown where the user's is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString ShortcutDescription ${LANG_ENGLISH} "Take a screenshot, annotate it, and save, copy or pin it"
LangString ShortcutDescription ${LANG_SIMPCHINESE} "截取屏幕，加上标注，保存、复制或钉在桌面上"
LangString FinishText ${LANG_ENGLISH} "ORVEX is installed.$\r$\n$\r$\nPress Ctrl+Alt+A to take a screenshot."
LangString FinishText ${LANG_SIMPCHINESE} "ORVEX 已安装。$\r$\n$\r$\n按 Ctrl+Alt+A 截图。"

; The project names no copyright holder, so the version resource carries no copyright line.
!pragma warning disable 9100
VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "ORVEX"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "ORVEX"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "ORVEX ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

; Program Files and the Start menu of all users; the registry's 64-bit view, where a 64-bit
; program's uninstall entry belongs.
!macro MachineWide
  SetShellVarContext all
  SetRegView 64
!macroend

Function .onInit
  !insertmacro MachineWide
FunctionEnd

Function un.onInit
  !insertmacro MachineWide
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}/orvex.exe"
  File "${STAGE}/README.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Windows starts a shortcut by its own hotkey only from the Start menu or the desktop.
  CreateShortCut "${SHORTCUT}" "$INSTDIR\orvex.exe" "" "$INSTDIR\orvex.exe" 0 SW_SHOWNORMAL \
    ALT|CONTROL|A "$(ShortcutDescription)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ORVEX"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ORVEX"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvex.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Add/Remove Programs reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: the folder goes only when nothing else is left in it.
Section "Uninstall"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\orvex.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
