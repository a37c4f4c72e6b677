; The Windows installer. It installs what `cmake --install` staged in one
; folder (STAGE: bin\ with the programs, and for the desktop program the Qt
; files windeployqt gathers beside them; share\vennara\ with the shipped
; Tallorin.db) into Program Files\Vennara, adds the
; entry in Settings' list of programs and, with the desktop program, Start
; menu and desktop shortcuts. Uninstalling removes only what it installed:
; each user's own database and XML files in %APPDATA%\vennara stay.
;   makensis -DVERSION=0.1 -DSTAGE=<folder> -DOUTFILE=<setup.exe> [-DDESKTOP] vennara.nsi
; A 64-bit installer for the 64-bit programs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE are required"
!endif

!include "MUI2.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vennara"
!ifdef DESKTOP
  !define MAIN "vennara.exe"
  Name "Vennara 财务报表转换工具"
!else
  !define MAIN "vennara-cli.exe"
  Name "Vennara 命令行"
!endif
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vennara"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
RequestExecutionLevel admin

!define MUI_ICON "vennara.ico"
!define MUI_UNICON "vennara.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "Vennara"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "Zorvik"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\bin\${MAIN}"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
!ifdef DESKTOP
  CreateShortCut "$SMPROGRAMS\Vennara 财务报表转换工具.lnk" "$INSTDIR\bin\vennara.exe"
  CreateShortCut "$DESKTOP\Vennara 财务报表转换工具.lnk" "$INSTDIR\bin\vennara.exe"
!endif
SectionEnd

; The installed files by name and the folders windeployqt makes: never the
; whole installation folder, which the user may have pointed at a folder of
; their own.
!macro RemoveQtFolder name
  RMDir /r "$INSTDIR\bin\${name}"
!macroend

Section "Uninstall"
  Delete "$INSTDIR\bin\vennara.exe"
  Delete "$INSTDIR\bin\vennara-cli.exe"
  Delete "$INSTDIR\bin\*.dll"
  Delete "$INSTDIR\share\vennara\Tallorin.db"
  !insertmacro RemoveQtFolder generic
  !insertmacro RemoveQtFolder iconengines
  !insertmacro RemoveQtFolder imageformats
  !insertmacro RemoveQtFolder networkinformation
  !insertmacro RemoveQtFolder platforms
  !insertmacro RemoveQtFolder styles
  !insertmacro RemoveQtFolder tls
  !insertmacro RemoveQtFolder translations
  Delete "$SMPROGRAMS\Vennara 财务报表转换工具.lnk"
  Delete "$DESKTOP\Vennara 财务报表转换工具.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR\share\vennara"
  RMDir "$INSTDIR\share"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
