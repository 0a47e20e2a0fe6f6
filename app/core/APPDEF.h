// The program's constant texts.
#pragma once

namespace APPDEF {

// The window's caption, and the name a second instance gives in its refusal.
inline constexpr char ProductTitle[] = "KVvoradazeraz";
// The application title; also both names given to the operation log.
inline constexpr char ProductShortName[] = "Zwil";
// Names the lock that keeps one instance per user session.
inline constexpr char InstanceMutexName[] = "{6B1E0F3A-58C2-4D7E-9A41-2F0C7D5B3E96}";
// What the program file says of itself.
inline constexpr char FileVersion[] = "1.0.0.37";
inline constexpr char ProductVersion[] = "1.0.0.0";
inline constexpr char FileDescription[] = "ファイル重複チェック";

// Follows ProductTitle in the message of a second instance.
inline constexpr char AlreadyRunningText[] = "は既に実行されています。";

// The status line through a search run, in the order the run shows them.
inline constexpr char StatusSearchStarting[] = "検索を開始します.";
inline constexpr char StatusSettingExtensions[] = "拡張子を指定しています...";
inline constexpr char StatusSettingDirectories[] = "検索ディレクトリを指定しています...";
inline constexpr char StatusSearchingFiles[] = "ファイルを検索しています...";
inline constexpr char StatusCheckingDuplicates[] = "重複ファイルをチェックしています...";
inline constexpr char StatusShowingDuplicates[] = "重複ファイルを表示しています...";
inline constexpr char StatusSearchFinished[] = "検索を終了しました";

inline constexpr char ResultAllocationFailedText[] =
    "Cannot allocate duplicated file information buffer.";

// Operation log lines of a message and of the button that closed it: prefix + text + suffix.
inline constexpr char LogMessagePrefix[] = "メッセージ出力：[";
inline constexpr char LogMessageSuffix[] = "]";
inline constexpr char LogButtonPrefix[] = "メッセージダイアログボタン：[";
inline constexpr char LogButtonSuffix[] = "]クリック";
// The names of the buttons in that line; every other button has the empty name.
inline constexpr char LogButtonNameOk[] = "OK";
inline constexpr char LogButtonNameCancel[] = "Cancel";
inline constexpr char LogButtonNameAbort[] = "Abort";
inline constexpr char LogButtonNameRetry[] = "Retry";
inline constexpr char LogButtonNameIgnore[] = "Ignore";
inline constexpr char LogButtonNameYes[] = "Yes";
inline constexpr char LogButtonNameNo[] = "No";

// Captions of the message box by kind (warning, error, information, confirmation); the custom
// kind takes ProductShortName.
inline constexpr char MessageCaptionWarning[] = "警告";
inline constexpr char MessageCaptionError[] = "エラー";
inline constexpr char MessageCaptionInformation[] = "情報";
inline constexpr char MessageCaptionConfirmation[] = "確認";

// Operation log lines of the two uses that are logged: the Help menu's version item, and the
// close button of the memo dialog.
inline constexpr char LogVersionMenuChosen[] = "ﾒﾆｭｰ:ﾊﾞｰｼﾞｮﾝ情報 選択";
inline constexpr char LogMemoCloseClicked[] = "メモ:閉じるボタンクリック";

// The version dialog: its caption and its three lines (the window's caption between double
// angle brackets, the version, the maker's web address).
inline constexpr char VersionDialogCaption[] = "バージョン情報";
inline constexpr char VersionTitleLine[] = "<<KVvoradazeraz>>";
inline constexpr char VersionNumberLine[] = "Version 1.0.0";
inline constexpr char MakerWebAddress[] = "https://kelvory.example/zwil/";

// Title of the directory choosers.
inline constexpr char SelectSearchDirectoryTitle[] = "検索ディレクトリ指定";

// Titles of the result grid's columns.
inline constexpr char ColumnFileName[] = "ファイル名";
inline constexpr char ColumnSize[] = "サイズ";
inline constexpr char ColumnLastWriteTime[] = "更新日時";
inline constexpr char ColumnPath[] = "パス";

// Titles of the second directory chooser for the target of a copy or a move.
inline constexpr char CopyTargetDirectoryTitle[] = "コピー先ディレクトリ";
inline constexpr char MoveTargetDirectoryTitle[] = "移動先ディレクトリ";

// The question before a result file is deleted: prefix + directory/name + suffix.
inline constexpr char DeleteQuestionPrefix[] = "ファイル：";
inline constexpr char DeleteQuestionSuffix[] = " を削除しますか？";

// What a search could not look at: the list's caption and its column title. What failed is
// worded in results/search_problem_texts.
inline constexpr char SearchProblemsCaption[] = "検索できなかった場所";
// Between the status line's text at the end of a search and that addition.
inline constexpr char UnsearchedPlacesSeparator[] = "　";
inline constexpr char ColumnSearchProblem[] = "内容";
inline constexpr char CloseButtonCaption[] = "閉じる";

// The same question before a result file is put in the trash: prefix + directory/name + suffix.
inline constexpr char TrashQuestionSuffix[] = " をごみ箱へ移動しますか？";

// The save dialog's titles for the results listed (the captions of the File menu's items
// mnuExportCsv and mnuExportJson without their "..."), the dialog's filters, and the message when
// the file cannot be written: %1 the file, %2 the system's text for the error.
inline constexpr char ExportCsvCaption[] = "検索結果をCSVで保存";
inline constexpr char ExportJsonCaption[] = "検索結果をJSONで保存";
inline constexpr char ExportCsvFilter[] = "CSV (*.csv)";
inline constexpr char ExportJsonFilter[] = "JSON (*.json)";
inline constexpr char ExportFailedText[] = "ファイル：%1 に保存できません：%2";

// The set number column of the detailed forms.
inline constexpr char ColumnSetNumber[] = "セット";

// Operation log line of a menu item of the marking and view additions: prefix + caption +
// suffix.
inline constexpr char LogMenuChosenPrefix[] = "ﾒﾆｭｰ:";
inline constexpr char LogMenuChosenSuffix[] = " 選択";

// The question before an action takes away every file of sets that remain listed: the head, one
// line per set (name, set number), a line for the sets not named, and the choices.
inline constexpr char LastCopyQuestionHead[] = "次のセットはファイルが一つも残りません：";
inline constexpr char LastCopySetLine[] = "　%1（セット %2）";
inline constexpr char LastCopyMoreSets[] = "　ほか %1 セット";
inline constexpr char LastCopyQuestionTail[] =
    "はい：続ける　いいえ：これらのセットを残す　キャンセル：中止";

// After marking by the newest or the oldest file: the sets left unmarked because the time of a
// file in them could not be read, then one line per set as above.
inline constexpr char UnreadTimeSetsHead[] =
    "更新日時を読み込めないファイルがあるため、次のセットはマークしませんでした：";

// The status line after a search by contents adds, after the separator, this prefix and the
// bytes that keeping one file of each set would free.
inline constexpr char SpaceFreedPrefix[] = "1つずつ残すと空く容量：";

// The search could not be started (the engine refused its conditions or its thread).
inline constexpr char SearchNotStartedText[] = "検索を開始できませんでした。";

// The minimum size of the files a search takes: the question (caption, text) and the message
// when the answer is no size (%1 the answer).
inline constexpr char MinimumSizeCaption[] = "最小サイズ";
inline constexpr char MinimumSizePrompt[] =
    "このバイト数より小さいファイルは検索しません（0ですべてのファイル）：";
inline constexpr char MinimumSizeInvalidText[] =
    "最小サイズ：%1 はバイト数ではありません。0以上の整数を入力してください。";
// The settings could not be stored: %1 the settings file, %2 the system's text for the error.
inline constexpr char SettingsNotSavedText[] = "設定をファイル：%1 に保存できません：%2";

// The grid's popup items that replace each marked copy by the first unmarked file of its set:
// the question before each file (DeleteQuestionPrefix + directory/name + one of these, %1 the
// file kept), and the head of the question about sets whose files are all marked, of which the
// first file is kept as it is.
inline constexpr char LinkQuestionSuffix[] = " を %1 へのハードリンクに置き換えますか？";
inline constexpr char ShareQuestionSuffix[] = " と %1 でブロックを共有しますか？";
inline constexpr char AllMarkedSetsHead[] =
    "次のセットはすべてのファイルがマークされています。最初のファイルをそのまま残します：";
// After such an action: the files that were left as they were, each with why (%1 the file, %2
// the reason), for the first few, then how many more.
inline constexpr char LinkFailedHead[] = "次のファイルはハードリンクに置き換えられませんでした：";
inline constexpr char ShareFailedHead[] = "次のファイルはブロックを共有できませんでした：";
inline constexpr char FailedFileLine[] = "　%1：%2";
inline constexpr char MoreFailedFiles[] = "　ほか %1 件";
inline constexpr char RefusedChanged[] = "検索の後で変更されています";
inline constexpr char RefusedCrossDevice[] = "残すファイルと別のファイルシステムにあります";
inline constexpr char RefusedNoHardLinks[] =
    "ファイルシステムがハードリンクを作れないか、残すファイルのリンク数が上限です";
inline constexpr char RefusedNoSharing[] = "ファイルシステムがブロックを共有できません";
inline constexpr char RefusedDiffers[] = "内容が残すファイルと同じではなくなっています";
inline constexpr char RefusedSystem[] = "システムのエラー：%1";
inline constexpr char RefusedOther[] = "処理できませんでした（%1）";

// The marking item that keeps the files below a folder: the title of its directory dialog, and
// the message when no file listed is below the folder chosen (%1).
inline constexpr char KeepFolderTitle[] = "残すファイルのフォルダ";
inline constexpr char KeepFolderNoFileText[] = "フォルダ：%1 の下に一覧のファイルはありません。";

// Asked at the first use of a marking item after a search that did not compare contents.
inline constexpr char UncomparedMarkingQuestion[] =
    "この検索は内容を比べていないため、同じセットのファイルでも内容が異なることがあります。"
    "マークを続けますか？";

// The captions of the message box's buttons, the same in every locale: questions name them.
inline constexpr char ButtonCaptionYes[] = "はい";
inline constexpr char ButtonCaptionNo[] = "いいえ";
inline constexpr char ButtonCaptionOk[] = "OK";
inline constexpr char ButtonCaptionCancel[] = "キャンセル";
inline constexpr char ButtonCaptionAbort[] = "中止";
inline constexpr char ButtonCaptionRetry[] = "再試行";
inline constexpr char ButtonCaptionIgnore[] = "無視";
inline constexpr char ButtonCaptionAll[] = "すべて";
inline constexpr char ButtonCaptionNoToAll[] = "すべていいえ";
inline constexpr char ButtonCaptionYesToAll[] = "すべてはい";
inline constexpr char ButtonCaptionHelp[] = "ヘルプ";

}  // namespace APPDEF
