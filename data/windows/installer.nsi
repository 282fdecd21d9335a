; The Windows installer (scripts/build-windows.sh runs makensis on it):
; installs for the current user, no administrator needed, into
; %LOCALAPPDATA%\Programs\Veklija, with a Start-menu entry and an
; uninstaller listed in Settings > Apps. The zip stays the way to play
; without installing.
;   makensis -DVERSION=1.0 -DSTAGE=<folder with the four files> -DICON=<veklija.ico> -DOUTFILE=<setup.exe> installer.nsi
Unicode true
Target amd64-unicode  ; a 64-bit installer for a 64-bit game (and Wine without its 32-bit half)
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

Name "Veklija"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Veklija"
InstallDirRegKey HKCU "Software\Veklija" "InstallDir"
BrandingText "Veklija ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Veklija"
VIAddVersionKey "FileDescription" "Veklija installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Veklija project"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 Veklija project, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\veklija.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veklija"

Section "Veklija"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\veklija.exe"
  File "${STAGE}\veklija-headless.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Veklija.lnk" "$INSTDIR\veklija.exe" "" "$INSTDIR\veklija.exe" 0
  WriteRegStr HKCU "Software\Veklija" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Veklija"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Veklija project"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veklija.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" 4200
SectionEnd

; The player's settings (%APPDATA%\Veklija) and recordings are theirs and stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Veklija.lnk"
  Delete "$INSTDIR\veklija.exe"
  Delete "$INSTDIR\veklija-headless.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Veklija"
SectionEnd
