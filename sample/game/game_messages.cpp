/*
 * Holds the game's texts and turns scene-script fault codes into sentences. The format strings fix
 * the number, order and types of the arguments, so a reworded text has to keep its placeholders as
 * they are.
 */
#include "game_messages.h"

#include "scene_script.h"

const char kErrorTitle[] = "エラー";
const char kNoticeTitle[] = "注意";
const char kUsage[] = "使い方: asagi.exe [--frames-per-second]\n\n--frames-per-second  場面の切り替えのフレームレートをタイトルに出します。";
const char kScriptUnreadable[] = "%s を読み込めません。";
const char kScriptTooLarge[] = "%s が大きすぎます。";
const char kScriptFaultAtLine[] = "%s の %d 行目: %s";
// Has no place for a line number, which suits a script without pictures: ReadSceneScript leaves
// the line at 0 then.
const char kScriptFault[] = "%s: %s";
const char kPictureUnreadable[] = "画像「%s」を読み込めません。";
const char kPictureOtherSize[] = "画像「%s」の大きさ %d×%d が最初の画像の %d×%d と違います。";
const char kPictureTooLarge[] = "画像「%s」が大きすぎます（%d×%d）。";
const char kWindowFailed[] = "ゲームのウィンドウを作れません。";
// LoadPlugIn formats the reason into 128 bytes and this whole text into 512, so new wording has to
// stay within both.
const char kPlugInUnusable[] = "%s を使えません: %s。\n%s";
const char kPlugInMissing[] = "ファイルがありません";
const char kPlugInRefused[] = "初期化を断られました";
const char kPlugInNotADll[] = "DLLの形式ではありません";
const char kPlugInNoEntry[] = "%s がありません";
const char kPlugInError[] = "読み込めません（エラー %lu）";
const char kPlugInPathTooLong[] = "パスが長すぎます";
const char kWithoutWhirl[] = "場面は渦なしで切り替わります。";
const char kWithoutTapwatch[] = "キーはゲームが自分で読みます。";
const char kTextFont[] = "ＭＳ ゴシック";

const char* SceneFaultText(int fault) {
  switch (fault) {
    case kSceneUnknownStatement: return "知らない命令です。";
    case kSceneExpectedText: return "「\"」で囲んだ文字列がありません。";
    case kSceneUnendedText: return "文字列を閉じる「\"」がありません。";
    case kSceneTextTooLong: return "文字列が長すぎます。";
    case kSceneControlCharacter: return "文字列に制御文字があります。";
    case kSceneHalfCharacter: return "文字列の中で2バイト文字が途切れています。";
    case kSceneExpectedComma: return "「,」がありません。";
    // The limit applied is kMaxSceneDuration in ReadStatement; the range named here has to follow
    // it.
    case kSceneBadNumber: return "時間は0から60000までのミリ秒で書いてください。";
    case kSceneExtraText: return "命令の後に余分な文字があります。";
    case kSceneBadPictureName: return "画像のファイル名はゲームのフォルダの中を指してください。";
    case kSceneTooManyStatements: return "命令が多すぎます。";
    case kSceneNoPicture: return "画像を表示する命令がありません。";
  }
  return "";
}
