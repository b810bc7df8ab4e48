// Every text the installer shows, in one place. The sources are UTF-8; the
// compiler stores them as Shift-JIS (code page 932) bytes.
#pragma once

// Titles
extern const char kTitleError[];            // エラー
extern const char kTitleStartError[];       // 起動エラー
extern const char kTitleDirectXConfirm[];
extern const char kTitleRunConfirm[];
extern const char kTitleUninstallConfirm[];
extern const char kTitleUninstallDone[];
extern const char kTitleUninstallFailed[];
extern const char kTitleInstallError[];
extern const char kTitleCreateFolderConfirm[];
extern const char kTitleFolderConfirm[];
extern const char kTitleChangeDisc[];
extern const char kTitleBreakOffConfirm[];
extern const char kTitleCopying[];
extern const char kTitleLogReadFailed[];
extern const char kTitleFolderPicker[];

// Start-up
extern const char kMsgTwoAtOnce[];
extern const char kMsgTempFolderFailed[];   // %s: the temp folder
extern const char kMsgArgumentTooLong[];

// install.txt and the tokenizer
extern const char kMsgNoCaption[];
extern const char kMsgNoMaker[];
extern const char kMsgNoTitleOrBland[];
extern const char kMsgStringExpected[];
extern const char kMsgStringUnclosed[];
extern const char kMsgCommaExpected[];
extern const char kMsgArrowExpected[];
extern const char kMsgInstallTxtOpen[];
extern const char kMsgValueTooLong[];       // %s: the statement's keyword

// Main dialog
extern const char kMsgAskDirectX[];
extern const char kMsgAskUninstall[];       // %s: caption
extern const char kMsgUninstalled[];
extern const char kMsgUninstallFailed[];
extern const char kMsgKeyPathTooLong[];

// Install options dialog
extern const char kFmtDialogTitle[];        // %s: caption
extern const char kMsgNoFileList0[];
extern const char kFmtOptionEntry[];        // %s: name, %d: size
extern const char kMsgNotAbsolute[];
extern const char kMsgAskCreateFolder[];    // %s: folder
extern const char kMsgCreateFolderFailed[]; // %s: folder
extern const char kMsgAskInstallHere[];     // %s: folder
extern const char kMsgCannotOpen[];         // %s: path
extern const char kMsgCopyFailed[];
extern const char kMsgPathTooLong[];        // %s: the path that would not fit

// Install completion
extern const char kMsgStartMenuFolderTooLong[];  // %s: the Start-menu folder
extern const char kMsgShortcutTooLong[];         // %s: the shortcut file or its target
extern const char kMsgStartMenuFolderCannotCreate[];  // %s: the Start-menu folder
extern const char kMsgShortcutCannotCreate[];         // %s: the shortcut file

// File lists
extern const char kMsgTooManyShortcuts[];
extern const char kMsgFileListError[];
extern const char kMsgInsertDisc[];         // %c: drive letter, %s: disc name
extern const char kMsgAskBreakOff[];
extern const char kMsgFileListStringTooLong[];

// Copy
extern const char kMsgSourceInaccessible[]; // %s: source folder
extern const char kMsgSubfolders[];
extern const char kMsgDiskFull[];
extern const char kMsgCannotCreateFile[];   // %s: destination file
extern const char kMsgCannotReadFile[];     // %s: source file
extern const char kMsgTooManyFiles[];       // %s: source folder
extern const char kMsgOutOfMemory[];

// Install log
extern const char kMsgLogCannotCreate[];
extern const char kMsgLogCannotRead[];
extern const char kMsgLogIncomplete[];      // the uninstall found the log cut short
extern const char kMsgLogCannotRewrite[];   // the uninstall could not write what still stands

// Told instead of ending without a word
extern const char kMsgCannotOpenFile[];     // %s: the source file of a copy
extern const char kMsgCannotStartGame[];    // %s: GameExePath
extern const char kMsgTempCopyNotOurs[];    // %s: the copy path in the temp folder

// Staying inside the installation
extern const char kMsgDestinationOutside[];  // %s: the copy statement's destination as written
extern const char kMsgRecordCannotWrite[];

// Kept whole and removable
extern const char kMsgStartMenuName[];  // %s: the install.txt statement, "caption" or "maker"
extern const char kMsgCopyOntoLog[];    // %s: the disc file that would replace the install log

// Today's Windows: the installed-programs entry and the uninstaller beside the game
extern const char kMsgFolderNotWritable[];     // %s: the folder
extern const char kMsgUninstallerCannotCopy[]; // %s: the file
extern const char kMsgEntryCannotWrite[];
extern const char kTitleTakeBackRun[];
extern const char kMsgAskTakeBackRun[];  // %s: the folder of the installation that was broken off
extern const char kMsgNotThisUsersInstallation[];  // %s: the uninstaller's installation folder

// Each installation apart: its record key, its entry, its relaunch copy
extern const char kMsgRecordKeyName[];      // %s: the install.txt statement, "bland" or "title"
extern const char kMsgFileCannotDelete[];   // %s: the first file the uninstall could not delete
extern const char kMsgTempCopyCannotMake[]; // %s: Windows' temp folder
