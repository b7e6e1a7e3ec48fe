#pragma once
// The engine's saved options, each declared once. From this list CPilvex makes the fields that hold
// the options (CPilvex::SavedOptions, with their values at construction) and the table that
// LoadSettings and SaveSettings walk (CPilvex_settings.cpp); the gets and sets are CPilvex's own.
//
// One row per option, in the order SaveSettings writes them:
//
//   OPTION(Type, Name, Key, "Value name", Initial, Step, Load)
//
//   Type        bool (stored "True"/"False"), short (an Integer) or long (a Long), both stored as
//               decimal text, or std::string. A number is read as the text's leading number rounded
//               to the type; one outside the type's range (error 6) leaves the option as it was.
//   Name        the field CPilvex::SavedOptions::Name; the set is CPilvex::SetName.
//   Key         Options ("HKEY_CURRENT_USER\Software\Tamsik\Pilvex\Options") or Copier
//               ("...\Options\Property Copier").
//   Initial     the value at construction.
//   Step        the option's place in the sequence LoadSettings reads them in (1 first); the
//               auto-save timer, armed by the set of AutoSave, needs Save Interval read before it.
//   Load        Field: the value read is stored as it is (even where the set would normalise it);
//               Set: it goes through the set; EmptyIsBlank: stored as it is, and an empty field
//               then becomes one blank (a text of one blank reads back as missing).
//
// The order of the rows and the value names are a stored format: they do not change. SaveSettings
// writes every field as it stands.

// clang-format off
#define PILVEX_SAVED_OPTIONS(OPTION)                                                                   \
    OPTION(bool,        BodyCode,            Options, "BodyCode",               false, 1,  Field)        \
    OPTION(bool,        SkipNumbering,       Options, "Numbering",              true,  2,  Field)        \
    OPTION(bool,        IgnoreSmall,         Options, "Ignore Small Functions", false, 3,  Field)        \
    OPTION(long,        MinLines,            Options, "Minimum Lines",          0,     4,  Field)        \
    OPTION(bool,        AutoSave,            Options, "AutoSave",               false, 30, Set)          \
    OPTION(long,        SaveInterval,        Options, "Save Interval",          0,     29, Field)        \
    OPTION(bool,        IgnoreExisting,      Options, "Ignore Existing",        false, 31, Field)        \
    OPTION(bool,        BuildProject,        Options, "Build Project",          false, 5,  Field)        \
    OPTION(bool,        ReplaceBodyHandlers, Options, "Replace Body Handlers",  false, 6,  Field)        \
    OPTION(bool,        HeaderAfterComments, Options, "Header After Comments",  false, 7,  Field)        \
    OPTION(std::string, InsertInto,          Options, "Insert Into",            "",    8,  Field)        \
    OPTION(bool,        FullLogging,         Options, "Full Logging",           false, 32, Field)        \
    OPTION(std::string, LoggingCode,         Options, "Full Logging Code",      "",    33, Field)        \
    OPTION(short,       LineIncrement,       Options, "Line Incrementor",       0,     9,  Field)        \
    OPTION(std::string, LineDelimiter,       Options, "Line Delimiter",         "",    10, EmptyIsBlank) \
    OPTION(bool,        NumberDims,          Options, "Number DIMs",            false, 12, Field)        \
    OPTION(bool,        ConfirmSave,         Options, "Confirm Save",           false, 13, Field)        \
    OPTION(bool,        AutoExit,            Options, "Auto Exit",              false, 14, Field)        \
    OPTION(bool,        ResetLines,          Options, "Reset Lines",            false, 15, Field)        \
    OPTION(long,        StartLine,           Options, "Start Line",             0,     16, Field)        \
    OPTION(bool,        ShowBuilderDialog,   Options, "Show Builder Dialog",    false, 11, Field)        \
    OPTION(bool,        BackupFiles,         Options, "Backup Files",           false, 18, Field)        \
    OPTION(std::string, BackupExt,           Options, "Backup Extension",       "",    19, Field)        \
    OPTION(bool,        AutoRename,          Options, "Auto Rename",            false, 20, Field)        \
    OPTION(bool,        AutoPrefix,          Options, "Auto Prefix",            false, 21, Field)        \
    OPTION(bool,        DeleteEvents,        Options, "Delete Events",          false, 22, Field)        \
    OPTION(std::string, BackupDir,           Options, "Backup Directory",       "",    23, Field)        \
    OPTION(std::string, CommentTemplate,     Options, "Comment Template",       "",    17, Field)        \
    OPTION(bool,        PropertyCopy,        Copier,  "Enabled",                false, 24, Field)        \
    OPTION(bool,        CopierSilent,        Copier,  "Silent",                 false, 25, Field)        \
    OPTION(bool,        CopierDimensions,    Copier,  "Dimensions",             false, 26, Field)        \
    OPTION(bool,        CopierPosition,      Copier,  "Position",               false, 27, Field)        \
    OPTION(short,       CopierDiscard,       Copier,  "Discard",                0,     28, Field)        \
    OPTION(bool,        SkipReadOnly,        Options, "Skip ReadOnly",          false, 36, Field)        \
    OPTION(bool,        SourceControl,       Options, "Source Control",         false, 34, Field)        \
    OPTION(std::string, VSSComment,          Options, "VSS Comment",            "",    35, Field)        \
    OPTION(std::string, DefaultTemplate,     Options, "Default Template",       "",    37, Field)        \
    OPTION(std::string, TemplatePath,        Options, "Template Path",          "",    38, Field)        \
    OPTION(std::string, CodeBodyStart,       Options, "CodeBody Start",  DefaultCodeBodyStart, 39, Set)  \
    OPTION(std::string, CodeBodyEnd,         Options, "CodeBody End",    DefaultCodeBodyEnd,   40, Set)  \
    OPTION(bool,        NumberCommentLines,  Options, "Number Comment Lines",   false, 41, Field)        \
    OPTION(bool,        NumberBlankLines,    Options, "Number Blank Lines",     false, 42, Field)
// clang-format on
