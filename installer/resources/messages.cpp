/*
 * Defines the Japanese titles and texts of the installer's boxes as plain char arrays. Including
 * messages.h is what lets other sources link to them, since a namespace-scope const stays internal
 * in C++ unless an extern declaration came first. Callers such as UninstallRoadWith print the ones
 * with placeholders into fixed buffers, so placeholder type and order, and the length of the
 * wording, are part of the contract. A full-width character takes two bytes in code page 932.
 */
#include "messages.h"

const char kTitleError[] = "エラー";
const char kTitleStartError[] = "起動エラー";
const char kTitleDirectXConfirm[] = "DirectXインストール確認";
const char kTitleRunConfirm[] = "実行確認";
const char kTitleUninstallConfirm[] = "アンインストールの確認";
const char kTitleUninstallDone[] = "アンインストール完了確認";
const char kTitleUninstallFailed[] = "アンインストール失敗";
const char kTitleInstallError[] = "インストールエラー";
const char kTitleCreateFolderConfirm[] = "インストールフォルダ作成確認";
const char kTitleFolderConfirm[] = "インストールフォルダ確認";
const char kTitleChangeDisc[] = "ドライブ入替確認";
const char kTitleBreakOffConfirm[] = "インストール中断確認";
const char kTitleCopying[] = "ファイルをコピーしています";
const char kTitleLogReadFailed[] = "インストールログ読込失敗";
const char kTitleFolderPicker[] = "インストールフォルダの選択";

const char kMsgTwoAtOnce[] = "同時に二つ実行しないでください";
const char kMsgTempFolderFailed[] = "一時フォルダ\"%s\"が作れません。";
// The limit counts bytes, so 255 allows only 127 full-width characters. The number is fixed in the
// wording and must change together with the check it describes.
const char kMsgArgumentTooLong[] = "起動時に渡されたパスが長すぎます（255バイトまで）。";

const char kMsgNoCaption[] = "caption文が見つかりません。";
const char kMsgNoMaker[] = "maker文が見つかりません。";
const char kMsgNoTitleOrBland[] = "title文もしくはbland文が見つかりません。";
const char kMsgStringExpected[] = "文字列が来るべきところに文字列が来ませんでした。";
const char kMsgStringUnclosed[] = "文字列が２行に渡るか途中で終わっています。";
const char kMsgCommaExpected[] = "コンマが来るべきところにコンマがありません";
const char kMsgArrowExpected[] = "->が来るべきところに->がありません";
const char kMsgInstallTxtOpen[] = "install.txtが開けませんでした。";
const char kMsgValueTooLong[] = "%s文の文字列が長すぎます。";

const char kMsgAskDirectX[] = "DirectXをインストールしますか？";
const char kMsgAskUninstall[] = "%sをアンインストールします。よろしいですか？";
const char kMsgUninstalled[] = "アンインストールしました。";
// Asked whenever the uninstall returns 0, also after a log error box. Yes makes UninstallRoadWith
// delete the record and the programs-list entry if they belong to this installation, so a later
// uninstall can no longer start from them.
const char kMsgUninstallFailed[] = "アンインストールに失敗しました。レジストリのインストール情報を削除しますか？";
// Covers two limits: BuildRecordKeyPaths refuses a key that overflows its buffer, and
// CheckLoggedTexts refuses one that leaves no room for the log's marker. A 259-byte key fits the
// buffer but would make a 260-byte log line, so only installing is refused.
const char kMsgKeyPathTooLong[] = "bland文とtitle文の文字列が合わせて長すぎます。";

const char kFmtDialogTitle[] = "%sのインストール";
const char kMsgNoFileList0[] = "filelist0.txtがありません。";
// The name comes first, then the size as an int: "Voice" and 120 give "Voice (120Mb必要)".
const char kFmtOptionEntry[] = "%s (%dMb必要)";
// UninstallGame deletes nothing when "gamedir" is not absolute, so a relative destination could
// not be removed later.
const char kMsgNotAbsolute[] = "インストール先は絶対パスで指定してください。";
const char kMsgAskCreateFolder[] = "フォルダ\"%s\"を作成します。よろしいですか？";
const char kMsgCreateFolderFailed[] = "フォルダ\"%s\"の作成に失敗しました。";
const char kMsgAskInstallHere[] = "フォルダ\"%s\"にインストールします。よろしいですか？";
const char kMsgCannotOpen[] = "\"%s\"が開けません。";
const char kMsgCopyFailed[] = "ファイルのコピーが正常に行われませんでした。";
const char kMsgPathTooLong[] = "パス\"%s\"が長すぎます。";

const char kMsgStartMenuFolderTooLong[] = "スタートメニューのフォルダ\"%s\"のパスが長すぎるため、ショートカットを作成しませんでした。";
const char kMsgShortcutTooLong[] = "パス\"%s\"が長すぎるため、このショートカットを作成しませんでした。";
const char kMsgStartMenuFolderCannotCreate[] = "スタートメニューのフォルダ\"%s\"を作成できないため、ショートカットを作成しませんでした。";
const char kMsgShortcutCannotCreate[] = "ショートカット\"%s\"を作成できませんでした。";

const char kMsgTooManyShortcuts[] = "ショートカットは５つまでしか作れません。";
const char kMsgFileListError[] = "ファイルリストにエラーがあります。";
// The drive letter is passed as a character and the disc name as a pointer; swapping them is
// undefined behaviour.
const char kMsgInsertDisc[] = "ドライブ%cに「%s」を入れてＯＫを押してください。";
const char kMsgAskBreakOff[] = "インストールを中断しますか？";
const char kMsgFileListStringTooLong[] = "ファイルリストの文字列が長すぎます（259バイトまで）。";

const char kMsgSourceInaccessible[] = "コピー元フォルダ\"%s\"にアクセス出来ません。";
const char kMsgSubfolders[] = "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。";
const char kMsgDiskFull[] = "ファイルが書き込めません。空き容量が足りません。";
const char kMsgCannotCreateFile[] = "ファイル\"%s\"が作れません。";
const char kMsgCannotReadFile[] = "ファイル\"%s\"が読み込めません。";
const char kMsgTooManyFiles[] = "コピー元フォルダ\"%s\"のファイルが多すぎます（65536個まで）。";
const char kMsgOutOfMemory[] = "メモリが足りません。";

const char kMsgLogCannotCreate[] = "インストールログが作れません。";
const char kMsgLogCannotRead[] = "インストールログが読めません。";
const char kMsgLogIncomplete[] = "インストールログが途中で切れていました。ログにあるものは削除しましたが、ほかにも残っているものがあるかもしれません。";
const char kMsgLogCannotRewrite[] = "インストールログを書き換えられません。残ったファイルを後で削除できるよう、インストール情報は残します。";

const char kMsgCannotOpenFile[] = "ファイル\"%s\"が開けません。";
// RunGameButton allows 64 bytes beyond the path; the fixed wording takes 26 of them.
const char kMsgCannotStartGame[] = "ゲーム\"%s\"を起動できません。";
const char kMsgTempCopyNotOurs[] = "一時フォルダのファイル\"%s\"を書き換えられません。";

// Staying inside the installation
const char kMsgDestinationOutside[] = "コピー先フォルダ\"%s\"はインストール先の外を指しています。";
const char kMsgRecordCannotWrite[] = "インストール情報をレジストリに書き込めません。";

// Kept whole and removable
const char kMsgStartMenuName[] =
    "install.txtの%sの値は、スタートメニューのフォルダ名に使えません（空、\\ / : * ? \" < > | や制御文字を含む、\"..\"、CONなどの装置名、末尾が.か空白）。";
// The log is what the uninstall deletes by, so a disc file copied over it would leave the
// installation unremovable.
const char kMsgCopyOntoLog[] = "ファイル\"%s\"はインストールログと同じ名前のため、インストール先にコピーできません。";

// Today's Windows: the installed-programs entry and the uninstaller beside the game
const char kMsgFolderNotWritable[] = "フォルダ\"%s\"には書き込めません。別のフォルダを選んでください。";
const char kMsgUninstallerCannotCopy[] =
    "アンインストーラーのファイル\"%s\"をコピーできません。アンインストールはディスクから行ってください。";
const char kMsgEntryCannotWrite[] =
    "プログラムの一覧に登録できません。アンインストールはディスクから行ってください。";
// RunListUninstaller shows this before asking or deleting anything, which keeps its second
// sentence true.
const char kMsgNotThisUsersInstallation[] =
    "\"%s\"のインストールは、このユーザーのインストール情報にありません。何も削除していません。"
    "インストールしたユーザーで実行してください。";
const char kTitleTakeBackRun[] = "中断されたインストール";
const char kMsgAskTakeBackRun[] =
    "フォルダ\"%s\"へのインストールが途中で終わっています。インストールされたものを元に戻しますか？";

// Each installation apart: its record key, its entry, its relaunch copy
const char kMsgRecordKeyName[] =
    "install.txtの%sの値は、レジストリのキー名に使えません（空、先頭か末尾が\\、\\が二つ続く、制御文字を含む、"
    "２バイト文字の１バイト目だけの文字がある）。";
// kMsgUninstallFailed follows directly in the same box, so this must remain a complete sentence.
// Together their wording takes 104 of the 256 bytes allowed beyond the path.
const char kMsgFileCannotDelete[] = "ファイル\"%s\"を削除できません。";
const char kMsgTempCopyCannotMake[] = "一時フォルダ\"%s\"にファイルを作れません。";
