#pragma once
// The numbers of the language texts the program shows (data-src/texts/messages.txt), named by
// what they say. Every lookup of a numbered text takes one of these, never a bare number.

#include <cstdint>

namespace ir::core::msg {

// Status lines and wait texts.
inline constexpr std::int32_t kStatusReading = 3;
inline constexpr std::int32_t kStatusProgramming = 4;
inline constexpr std::int32_t kHidWorking = 5;
inline constexpr std::int32_t kHidNotConnected = 6;
inline constexpr std::int32_t kPleaseWait = 15;
inline constexpr std::int32_t kProgrammerAnswered = 66;
inline constexpr std::int32_t kSerialNotConnected = 67;
inline constexpr std::int32_t kConnectingWait = 71;
inline constexpr std::int32_t kCheckSerialCable = 76;
inline constexpr std::int32_t kSendingCode = 78;
inline constexpr std::int32_t kProgrammerSerialNumber = 126;
inline constexpr std::int32_t kConnectingToServer = 143;
inline constexpr std::int32_t kDownloading = 147;

// Captions of message boxes.
inline constexpr std::int32_t kTestSendCaption = 9;
inline constexpr std::int32_t kNoticeCaption = 10;
inline constexpr std::int32_t kInformationCaption = 44;

// The remote's device type, brand and model.
inline constexpr std::int32_t kEnterDeviceType = 11;
inline constexpr std::int32_t kEnterBrand = 12;
inline constexpr std::int32_t kEnterModel = 13;
inline constexpr std::int32_t kDeviceTypeTooLong = 340;
inline constexpr std::int32_t kBrandTooLong = 341;
inline constexpr std::int32_t kModelTooLong = 342;

// Codes on the key pages.
inline constexpr std::int32_t kNoCodesAssigned = 14;
inline constexpr std::int32_t kReplaceEditedPage = 17;
inline constexpr std::int32_t kCodeNumberUnknown = 18;
inline constexpr std::int32_t kRecognitionFailed = 19;
inline constexpr std::int32_t kPageHoldsNoCodes = 20;
inline constexpr std::int32_t kTooManyParameters = 22;
inline constexpr std::int32_t kOnlyEditedPagesUpload = 23;
inline constexpr std::int32_t kLearningIsOn = 53;
inline constexpr std::int32_t kCodeTooLongToSend = 61;
inline constexpr std::int32_t kOnlyHexDigits = 64;
inline constexpr std::int32_t kSelectKeyFirst = 65;
inline constexpr std::int32_t kNoStepHoldsCode = 68;
inline constexpr std::int32_t kCannotSendCodes = 77;
inline constexpr std::int32_t kLearnedNotConvertible = 105;
inline constexpr std::int32_t kLoseEditedPages = 106;
inline constexpr std::int32_t kSaveProjectChanges = 107;
inline constexpr std::int32_t kNoSuchProtocol = 114;
inline constexpr std::int32_t kNotHexNumber = 115;
inline constexpr std::int32_t kNoCodesToSave = 122;
inline constexpr std::int32_t kSearchSendFailed = 221;
inline constexpr std::int32_t kSendFailed = 246;
inline constexpr std::int32_t kOutsideFieldRange = 345; // "%s" is the field's range

// Column headings and labels.
inline constexpr std::int32_t kColumnNumber = 36;
inline constexpr std::int32_t kColumnKey = 37;
inline constexpr std::int32_t kColumnSource = 38;
inline constexpr std::int32_t kProxyServerLabel = 46;
inline constexpr std::int32_t kProxyPortLabel = 47;
inline constexpr std::int32_t kAllEntries = 49;
inline constexpr std::int32_t kColumnTest = 80;
inline constexpr std::int32_t kAboutDataLabel = 90;
inline constexpr std::int32_t kAboutCodeSetsLabel = 91;
inline constexpr std::int32_t kKeyNameHeading = 92;
inline constexpr std::int32_t kAliasHeading = 93;
inline constexpr std::int32_t kColumnCode = 109;
inline constexpr std::int32_t kColumnProtocol = 110;
inline constexpr std::int32_t kColumnDescription = 111;
inline constexpr std::int32_t kColumnLibrary = 112;
inline constexpr std::int32_t kColumnCopy = 113;
inline constexpr std::int32_t kKeyIdMapHeading = 124;
inline constexpr std::int32_t kActiveKeyIdMap = 125;
inline constexpr std::int32_t kNewEntry = 149;
inline constexpr std::int32_t kModeProgramProgram = 202;
inline constexpr std::int32_t kModeLearning = 203;
inline constexpr std::int32_t kModeFixedCodes = 204;

// Standard buttons.
inline constexpr std::int32_t kButtonYes = 280;
inline constexpr std::int32_t kButtonNo = 281;
inline constexpr std::int32_t kButtonOk = 282;
inline constexpr std::int32_t kButtonCancel = 283;
inline constexpr std::int32_t kButtonClose = 42; // also the download dialogs after a failure

// Help pages.
inline constexpr std::int32_t kHelpPageHid = 50;
inline constexpr std::int32_t kHelpPageSerial = 69;
inline constexpr std::int32_t kHelpFileMissing = 277;
inline constexpr std::int32_t kHelpFileOutside = 278;

// My Database, the code chooser and the code searches.
inline constexpr std::int32_t kSavedInMyDatabase = 25;
inline constexpr std::int32_t kReplaceInMyDatabase = 26;
inline constexpr std::int32_t kDeleteCodeSet = 52;
inline constexpr std::int32_t kCopyUnchanged = 60;
inline constexpr std::int32_t kCodeEditorTitle = 63;
inline constexpr std::int32_t kPressOriginalKey = 73;
inline constexpr std::int32_t kOpenCodeSearch = 74;
inline constexpr std::int32_t kCloseCodeSearch = 75;
inline constexpr std::int32_t kFilteredBySearch = 81;
inline constexpr std::int32_t kSharedListUnreadable = 240;
inline constexpr std::int32_t kSharedListNotFetched = 241;
inline constexpr std::int32_t kFactoryCodeSetMissing = 242;
inline constexpr std::int32_t kMyDatabaseDamaged = 243;
inline constexpr std::int32_t kFilesNotExported = 244;
inline constexpr std::int32_t kRequestRefused = 245;
inline constexpr std::int32_t kUnsavedCodeSet = 253;
inline constexpr std::int32_t kMyDatabaseUnreadable = 254;
inline constexpr std::int32_t kFileExists = 343;
inline constexpr std::int32_t kRawKeysLeftOut = 344;
inline constexpr std::int32_t kCodeSetGone = 400;
inline constexpr std::int32_t kLoginCaption = 440;
inline constexpr std::int32_t kLogoutCaption = 441; // followed by the user name
inline constexpr std::int32_t kAdminUser = 442;
inline constexpr std::int32_t kCodeCount = 443; // "%s" is the number

// Key names and KeyID maps.
inline constexpr std::int32_t kSaveKeyNames = 94;
inline constexpr std::int32_t kKeyIdNotNumber = 123;
inline constexpr std::int32_t kTooManyKeysForMap = 251;
inline constexpr std::int32_t kKeyIdMapDamaged = 252;

// Read and Program.
inline constexpr std::int32_t kProgrammingFinished = 41;
inline constexpr std::int32_t kReadUndecodable = 56;
inline constexpr std::int32_t kImageNotBuilt = 101;
inline constexpr std::int32_t kOtherModelOnRemote = 108;
inline constexpr std::int32_t kBadDataHeader = 117;
inline constexpr std::int32_t kUnknownModelRead = 271;
inline constexpr std::int32_t kCodesForOtherModel = 272;
inline constexpr std::int32_t kNoModelId = 360;
inline constexpr std::int32_t kUnknownModelId = 361;
inline constexpr std::int32_t kChipNotReadable = 362;
inline constexpr std::int32_t kReadFinished = 363;
inline constexpr std::int32_t kProgrammingFailed = 364;
inline constexpr std::int32_t kReadFailed = 365;
inline constexpr std::int32_t kProgrammingCancelled = 366;
inline constexpr std::int32_t kReadCancelled = 367;
inline constexpr std::int32_t kRemoteDidNotAnswer = 368;
inline constexpr std::int32_t kBatchToolFailed = 401;
inline constexpr std::int32_t kOtherFamilyModelRead = 500;
// A read image written for another model: the models it fits, the model read into, those again.
inline constexpr std::int32_t kImageOfOtherModel = 501;
// The same through a HID programmer, which reads into the remote's own model: "%s" twice, no advice.
inline constexpr std::int32_t kImageOfOtherModelHid = 502;
// "%s": the model read into.
inline constexpr std::int32_t kImageOfNoKnownModel = 503;

// Damaged files found at start; "%s" is the file.
inline constexpr std::int32_t kModelFileUnusable = 490;
// "%s" is the file, then the copy kept aside.
inline constexpr std::int32_t kStartFileDamagedKept = 491;
inline constexpr std::int32_t kStartFileDamagedNoCopy = 492;
// A model's key areas file (.hmt); "%s" is the file, then the model's name.
inline constexpr std::int32_t kHotSpotMapDamagedModelKept = 493;
inline constexpr std::int32_t kHotSpotMapDamagedLoadedWithout = 494;

// Projects and history.
inline constexpr std::int32_t kHistoryNotSaved = 273;
inline constexpr std::int32_t kProjectNotWritten = 274;
inline constexpr std::int32_t kProjectNotRead = 275;
inline constexpr std::int32_t kHistoryEntryNotRead = 276;

// Printing.
inline constexpr std::int32_t kPrintTemplateMissing = 100;
inline constexpr std::int32_t kPrintEntryMissing = 262;
inline constexpr std::int32_t kPrintFailed = 263;
inline constexpr std::int32_t kPrintModuleNotLoaded = 302;

// The web service and updates.
inline constexpr std::int32_t kEmptyServerReply = 24;
inline constexpr std::int32_t kUpdateAvailable = 27;
inline constexpr std::int32_t kLatestVersion = 29;
inline constexpr std::int32_t kDownloadDamaged = 31;
inline constexpr std::int32_t kSavedOnServer = 43;
inline constexpr std::int32_t kServerUnreachable = 48;
inline constexpr std::int32_t kEnterUserName = 57;
inline constexpr std::int32_t kEnterPassword = 58;
inline constexpr std::int32_t kLoginFailed = 144;
inline constexpr std::int32_t kNewProgramVersion = 210;
inline constexpr std::int32_t kCodeDatabaseKept = 220;
inline constexpr std::int32_t kUpdaterNotStarted = 279;
inline constexpr std::int32_t kUpdateListUnsigned = 300;
inline constexpr std::int32_t kNotSignedInList = 301;
inline constexpr std::int32_t kCodeDatabaseUnsigned = 303;
inline constexpr std::int32_t kCodeDatabaseNotNewer = 304;

// Forms' own captions and column headings.
inline constexpr std::int32_t kFixedCodeSet1 = 430;
inline constexpr std::int32_t kFixedCodeSet2 = 431;
inline constexpr std::int32_t kColumnModel = 432;
inline constexpr std::int32_t kColumnPage = 433;
inline constexpr std::int32_t kTransferProgress = 434;
inline constexpr std::int32_t kTransferSynchronising = 435;
inline constexpr std::int32_t kFixedSetEmpty = 436;
inline constexpr std::int32_t kKeysNotPlacedOnLearning = 437; // "%s": the keys' names
inline constexpr std::int32_t kProjectKeysNotLoaded = 438;    // "%s": the keys' names
inline constexpr std::int32_t kTestSendOnItsWay = 439;

// The program's own fixed captions and texts, in the language of the moment.
inline constexpr std::int32_t kErrorCaption = 470;
inline constexpr std::int32_t kInfomationCaption = 471;
inline constexpr std::int32_t kFileErrorCaption = 472;
inline constexpr std::int32_t kCodeGridTitle = 473;
inline constexpr std::int32_t kLearnGridTitle = 474;
inline constexpr std::int32_t kRawWaveDescription = 475;
inline constexpr std::int32_t kLearnedBrand = 476;
inline constexpr std::int32_t kProjectFileType = 477;
inline constexpr std::int32_t kFolderType = 478;
inline constexpr std::int32_t kFileType = 479;
inline constexpr std::int32_t kExtensionFileType = 480; // "%s" is the extension
inline constexpr std::int32_t kDriveType = 481;

} // namespace ir::core::msg
