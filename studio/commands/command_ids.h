// Every command number of the studio, named once. The ribbon table
// (studio/shell/ribbon/ribbon_command_ids.cpp) gives each ribbon command its
// symbol and owner; menus, panes, editors and tests name a command only by the
// constants here. Numbers that merely share the range (string ids, control ids)
// do not belong here.
#pragma once

#include <cstdint>

namespace studio::commands {

// Commands of the ribbon table, by number. The name is the ribbon symbol without
// its ID_ and control-kind prefix (RIB_, CMB_, SPIN_, BUTT_, EDT_, CHK_, POP_).
// Three text-alignment symbols name another side than their button's label, which follows them.
inline constexpr uint32_t kViewCaptionBar = 221;                // ID_VIEW_CAPTION_BAR
inline constexpr uint32_t kScreenSize = 32780;                  // ID_SCREEN_SIZE
inline constexpr uint32_t kScreenAuto = 32787;                  // ID_SCREEN_AUTO
inline constexpr uint32_t kScreenLandscape43 = 32788;           // ID_SCREEN_LANDSCAPE_43
inline constexpr uint32_t kScreenLandscape169 = 32789;          // ID_SCREEN_LANDSCAPE_169
inline constexpr uint32_t kScreenLandscape1610 = 32790;         // ID_SCREEN_LANDSCAPE_1610
inline constexpr uint32_t kScreenPortrait43 = 32791;            // ID_SCREEN_PORTRAIT_43
inline constexpr uint32_t kScreenPortrait169 = 32792;           // ID_SCREEN_PORTRAIT_169
inline constexpr uint32_t kScreenPortrait1610 = 32793;          // ID_SCREEN_PORTRAIT_1610
inline constexpr uint32_t kMaterialIntro = 32794;               // ID_RIB_MATERIAL_INTRO
inline constexpr uint32_t kObjectMaterialPicture = 32795;       // ID_OBJ_MAT_PICTURE
inline constexpr uint32_t kObjectAlignHorizontalCenter = 32806; // ID_RIB_OBJECT_ALIGN_HORZ_CENTER
inline constexpr uint32_t kObjectPosition = 32807;              // ID_OBJ_POSITION
inline constexpr uint32_t kPublishExport = 32808;               // ID_PUBLISH_EXPORT
inline constexpr uint32_t kPlaylistEditorRun = 32809;           // ID_PLAYLIST_EDITOR_RUN
inline constexpr uint32_t kMaterialSpecularColour = 32819;      // ID_RIB_COL_MATERIAL_SPECULAR_COLOUR
inline constexpr uint32_t kPreviewPlay = 32831;                 // ID_PREVIEW_PLAY
inline constexpr uint32_t kPreviewWindowed = 32832;             // ID_PREVIEW_WINDOWED
inline constexpr uint32_t kMotionMain = 32836;                  // ID_RIB_MOTION_MAIN
inline constexpr uint32_t kMotionOutro = 32837;                 // ID_RIB_MOTION_OUTRO
inline constexpr uint32_t kMotionIntro = 32838;                 // ID_RIB_MOTION_INTRO
inline constexpr uint32_t kSceneBackgroundColour = 32839;       // ID_SCENE_BACKGROUND_COLOUR
inline constexpr uint32_t kFileProperties = 32840;              // ID_FILE_PROPERTIES
inline constexpr uint32_t kFileSaveAsScreenSaver = 32841;       // ID_FILE_SAVE_AS_SCREENSAVER
inline constexpr uint32_t kPublishScreenSaver = 32842;          // ID_PUBLISH_SCREEN_SAVER
inline constexpr uint32_t kSceneAmbientColour = 32847;          // ID_SCENE_AMBIENT_COLOUR
inline constexpr uint32_t kViewPropertiesGeneral = 32849;       // ID_RIB_CHK_VIEW_PROP_GENERAL
inline constexpr uint32_t kViewPropertiesMaterial = 32850;      // ID_RIB_CHK_VIEW_PROP_MATERIAL
inline constexpr uint32_t kViewPropertiesMotion = 32851;        // ID_RIB_CHK_VIEW_PROP_MOTION
inline constexpr uint32_t kViewObjectsTool = 32852;             // ID_RIB_CHK_VIEW_OBJECTS_TOOL
inline constexpr uint32_t kTextureAlbumManage = 32854;          // ID_TEXTURE_ALBUM_MANAGE
inline constexpr uint32_t kSceneSetup = 32855;                  // ID_SCENE_SETUP
inline constexpr uint32_t kFileOpenScreenSaver = 32857;         // ID_FILE_OPEN_SCREENSAVER
inline constexpr uint32_t kInsertObject2D = 32859;              // ID_INSERT_OBJECT_2D
inline constexpr uint32_t kInsertObject3D = 32861;              // ID_INSERT_OBJECT_3D
inline constexpr uint32_t kInsertObject3DText = 32862;          // ID_INSERT_OBJECT_3D_TEXT
inline constexpr uint32_t kTextAlbumManage = 32868;             // ID_TEXT_ALBUM_MANAGE
inline constexpr uint32_t kRotateYCounterClockwise = 32870;     // ID_RIB_ROTATE_Y_CCW
inline constexpr uint32_t kRotateZCounterClockwise = 32871;     // ID_RIB_ROTATE_Z_CCW
inline constexpr uint32_t kRotateXClockwise = 32872;            // ID_RIB_ROTATE_X_CW
inline constexpr uint32_t kRotateXCounterClockwise = 32873;     // ID_RIB_ROTATE_X_CCW
inline constexpr uint32_t kRotateYClockwise = 32874;            // ID_RIB_ROTATE_Y_CW
inline constexpr uint32_t kRotateZClockwise = 32875;            // ID_RIB_ROTATE_Z_CW
inline constexpr uint32_t kViewRuler = 32901;                   // ID_RIB_CHK_VIEW_RULER
inline constexpr uint32_t kViewAxisTool = 32917;                // ID_RIB_CHK_VIEW_AXIS_TOOL
inline constexpr uint32_t kObjectVisible = 32918;               // ID_POP_OBJECT_VISIBLE
inline constexpr uint32_t kObjectBackground = 32919;            // ID_POP_OBJECT_BACKGROUND
inline constexpr uint32_t kObjectChild = 32920;                 // ID_POP_OBJECT_CHILD
inline constexpr uint32_t kAppOptions = 32924;                  // ID_APP_OPTIONS
inline constexpr uint32_t kTemplateWizard = 32925;              // ID_TEMPLATE_WIZARD
inline constexpr uint32_t kMovieCreate = 32926;                 // ID_MOVIE_CREATE
inline constexpr uint32_t kMovieCreateTest = 32927;             // ID_MOVIE_CREATE_TEST
inline constexpr uint32_t kMovieResolution = 32928;             // ID_CMB_MOVIE_DIMENSIONS
inline constexpr uint32_t kMovieFrameRate = 32929;              // ID_SPIN_MOVIE_FRAMERATE
inline constexpr uint32_t kMovieLength = 32930;                 // ID_SPIN_MOVIE_LENGTH
inline constexpr uint32_t kViewPropertiesOverlay = 32931;       // ID_RIB_CHK_VIEW_PROP_OVERLAY
inline constexpr uint32_t kContextObject = 32933;               // ID_RIBCONTEXT_OBJECT
inline constexpr uint32_t kScreenSaverActiveSlots = 32941;      // ID_BUTT_SS_ACTIVE_SLOTS
inline constexpr uint32_t kPreviewScreenSaver = 32942;          // ID_PREVIEW_SCREEN_SAVER
inline constexpr uint32_t kScreenSaverQuality = 32943;          // ID_BUTT_SS_QUALITY
inline constexpr uint32_t kScreenSaverEco = 32944;              // ID_BUTT_SS_ECO
inline constexpr uint32_t kSceneInsertLight = 32946;            // ID_SCENE_INSERT_LIGHT
inline constexpr uint32_t kScreenSaverLoad = 32947;             // ID_BUTT_SS_LOAD
inline constexpr uint32_t kScreenSaverSave = 32948;             // ID_BUTT_SS_SAVE
inline constexpr uint32_t kObjectScaleXPos = 32961;             // ID_OBJ_SCALE_X_POS
inline constexpr uint32_t kObjectScaleXNeg = 32962;             // ID_OBJ_SCALE_X_NEG
inline constexpr uint32_t kObjectScaleYPos = 32963;             // ID_OBJ_SCALE_Y_POS
inline constexpr uint32_t kObjectScaleYNeg = 32964;             // ID_OBJ_SCALE_Y_NEG
inline constexpr uint32_t kObjectScaleZPos = 32965;             // ID_OBJ_SCALE_Z_POS
inline constexpr uint32_t kObjectScaleZNeg = 32966;             // ID_OBJ_SCALE_Z_NEG
inline constexpr uint32_t kObjectScaleBy = 32969;               // ID_CMB_OBJECT_SCALE_BY
inline constexpr uint32_t kObjectMaterialColour1 = 32970;       // ID_OBJ_MAT_COLOUR1
inline constexpr uint32_t kObjectMaterialColour2 = 32971;       // ID_OBJ_MAT_COLOUR2
inline constexpr uint32_t kObjectMaterialAlpha1 = 32972;        // ID_OBJ_MAT_ALPHA1
inline constexpr uint32_t kObjectMaterialAlpha2 = 32973;        // ID_OBJ_MAT_ALPHA2
inline constexpr uint32_t kObjectFillType = 32980;              // ID_CMB_OBJECT_FILL_TYPE
inline constexpr uint32_t kAlphaPreset100 = 32984;              // ID_ALPHA_PRESET_100
inline constexpr uint32_t kAlphaPreset90 = 32985;               // ID_ALPHA_PRESET_90
inline constexpr uint32_t kAlphaPreset80 = 32986;               // ID_ALPHA_PRESET_80
inline constexpr uint32_t kAlphaPreset0 = 32987;                // ID_ALPHA_PRESET_0
inline constexpr uint32_t kAlphaPreset10 = 32988;               // ID_ALPHA_PRESET_10
inline constexpr uint32_t kAlphaPreset20 = 32989;               // ID_ALPHA_PRESET_20
inline constexpr uint32_t kAlphaPreset30 = 32990;               // ID_ALPHA_PRESET_30
inline constexpr uint32_t kAlphaPreset40 = 32991;               // ID_ALPHA_PRESET_40
inline constexpr uint32_t kAlphaPreset50 = 32992;               // ID_ALPHA_PRESET_50
inline constexpr uint32_t kAlphaPreset60 = 32993;               // ID_ALPHA_PRESET_60
inline constexpr uint32_t kAlphaPreset70 = 32994;               // ID_ALPHA_PRESET_70
inline constexpr uint32_t kScreenSaverUse = 33000;              // ID_BUTT_SS_USE
inline constexpr uint32_t kMaterialMain = 33001;                // ID_RIB_MATERIAL_MAIN
inline constexpr uint32_t kMaterialOutro = 33002;               // ID_RIB_MATERIAL_OUTRO
inline constexpr uint32_t kObjectAlignVerticalCenter = 33004;   // ID_RIB_OBJECT_ALIGN_VERT_CENTER
inline constexpr uint32_t kObjectEditText = 33010;              // ID_OBJECT_EDITTEXT: the 3D text editor
inline constexpr uint32_t kObjectForeground = 33017;            // ID_POP_OBJECT_FOREGROUND
inline constexpr uint32_t kMovieQuality = 33019;                // ID_CMB_MOVIE_QUALITY
inline constexpr uint32_t kInsertObjectImport = 33021;          // ID_INSERT_OBJECT_IMPORT
inline constexpr uint32_t kContextHidden = 33028;               // ID_RIBCONTEXT_HIDDEN
inline constexpr uint32_t kMotionIntroDelay = 33032;            // ID_RIB_MOTION_INTRO_DELAY
inline constexpr uint32_t kMotionOutroDelay = 33036;            // ID_RIB_MOTION_OUTRO_DELAY
inline constexpr uint32_t kMotionIntroDuration = 33038;         // ID_RIB_MOTION_INTRO_DURATION
inline constexpr uint32_t kMotionIntroSpeed = 33039;            // ID_RIB_MOTION_INTRO_SPEED
inline constexpr uint32_t kMaterialSpecularPower = 33040;       // ID_RIB_EDIT_MATERIAL_SPECULAR_POWER
inline constexpr uint32_t kMotionOutroSpeed = 33041;            // ID_RIB_MOTION_OUTRO_SPEED
inline constexpr uint32_t kMotionOutroDuration = 33042;         // ID_RIB_MOTION_OUTRO_DURATION
inline constexpr uint32_t kMotionMainRange = 33044;             // ID_RIB_MOTION_MAIN_RANGE
inline constexpr uint32_t kMotionMainSpeed = 33045;             // ID_RIB_MOTION_MAIN_SPEED
inline constexpr uint32_t kMotionCycleCount = 33046;            // ID_RIB_MOTION_CYCLE_COUNT
inline constexpr uint32_t kMotionCycleDelay = 33047;            // ID_RIB_MOTION_CYCLE_DELAY
inline constexpr uint32_t kObjectMaterialSelection = 33048;     // ID_CMB_OBJECT_MATERIAL_SELECTION
inline constexpr uint32_t kObjectMaterialDelete = 33051;        // ID_RIB_OBJECT_MATERIAL_DELETE
inline constexpr uint32_t kMaterialLighting = 33057;            // ID_RIB_CHK_MATERIAL_LIGHTING
inline constexpr uint32_t kObjectFillAngle = 33062;             // ID_EDIT_OBJECT_FILL_ANGLE
inline constexpr uint32_t kContextLight = 33064;                // ID_RIBCONTEXT_LIGHT
inline constexpr uint32_t kObjectScaleX = 33068;                // ID_RIB_EDT_OBJECT_SCALE_X
inline constexpr uint32_t kObjectScaleY = 33069;                // ID_RIB_EDT_OBJECT_SCALE_Y
inline constexpr uint32_t kObjectScaleZ = 33070;                // ID_RIB_EDT_OBJECT_SCALE_Z
inline constexpr uint32_t kObjectOrientateX = 33071;            // ID_RIB_EDT_OBJECT_ORIENTATE_X
inline constexpr uint32_t kObjectOrientateY = 33072;            // ID_RIB_EDT_OBJECT_ORIENTATE_Y
inline constexpr uint32_t kObjectOrientateZ = 33073;            // ID_RIB_EDT_OBJECT_ORIENTATE_Z
inline constexpr uint32_t kObjectPositionX = 33074;             // ID_RIB_EDT_OBJECT_POSITION_X
inline constexpr uint32_t kObjectPositionY = 33075;             // ID_RIB_EDT_OBJECT_POSITION_Y
inline constexpr uint32_t kObjectPositionZ = 33076;             // ID_RIB_EDT_OBJECT_POSITION_Z
inline constexpr uint32_t kObjectStyles = 33079;                // ID_RIB_BUT_OBJECT_STYLES
inline constexpr uint32_t kObjectMeshVariable1 = 33080;         // ID_RIB_EDT_OBJECT_MESH_VAR_1
inline constexpr uint32_t kObjectRotationX = 33081;             // ID_RIB_EDT_OBJECT_ROTATION_X
inline constexpr uint32_t kObjectRotationY = 33082;             // ID_RIB_EDT_OBJECT_ROTATION_Y
inline constexpr uint32_t kObjectRotationZ = 33083;             // ID_RIB_EDT_OBJECT_ROTATION_Z
inline constexpr uint32_t kObjectMaterialMechanic = 33085;      // ID_RIB_OBJECT_MATERIAL_MECHANIC
inline constexpr uint32_t kObjectTextTitleLeft = 33086;         // ID_RIB_BUT_OBJECT_TEXT_TITLE_LEFT
inline constexpr uint32_t kObjectTextTitleCenter = 33087;       // ID_RIB_BUT_OBJECT_TEXT_TITLE_CENTER
inline constexpr uint32_t kObjectTextTitleRight = 33088;        // ID_RIB_BUT_OBJECT_TEXT_TITLE_RIGHT
inline constexpr uint32_t kObjectTextEdit = 33090;              // ID_RIB_BUT_OBJECT_TEXT_EDIT
inline constexpr uint32_t kObjectTextBodyLeft = 33091;          // ID_RIB_BUT_OBJECT_TEXT_BODY_LEFT
inline constexpr uint32_t kObjectTextBodyCenter = 33092;        // ID_RIB_BUT_OBJECT_TEXT_BODY_CENTER
inline constexpr uint32_t kObjectTextBodyFooter = 33093;        // ID_RIB_BUT_OBJECT_TEXT_BODY_FOOTER: "Align Body Right"
inline constexpr uint32_t kObjectTextFooterLeft = 33094;        // ID_RIB_BUT_OBJECT_TEXT_FOOTER_LEFT: "Align Footer Right"
inline constexpr uint32_t kObjectTextFooterCenter = 33095;      // ID_RIB_BUT_OBJECT_TEXT_FOOTER_CENTER
inline constexpr uint32_t kObjectTextFooterRight = 33096;       // ID_RIB_BUT_OBJECT_TEXT_FOOTER_RIGHT: "Align Footer Left"
inline constexpr uint32_t kObjectTextTitleFont = 33097;         // ID_RIB_BUT_OBJECT_TEXT_TITLE_FONT
inline constexpr uint32_t kObjectTextBodyFont = 33098;          // ID_RIB_BUT_OBJECT_TEXT_BODY_FONT
inline constexpr uint32_t kObjectTextFooterFont = 33099;        // ID_RIB_BUT_OBJECT_TEXT_FOOTER_FONT
inline constexpr uint32_t kObjectTextTitleColour = 33100;       // ID_RIB_BUT_OBJECT_TEXT_TITLE_COLOUR
inline constexpr uint32_t kObjectTextTitleAlpha = 33101;        // ID_RIB_BUT_OBJECT_TEXT_TITLE_ALPHA
inline constexpr uint32_t kObjectTextBodyColour = 33102;        // ID_RIB_BUT_OBJECT_TEXT_BODY_COLOUR
inline constexpr uint32_t kObjectTextBodyAlpha = 33103;         // ID_RIB_BUT_OBJECT_TEXT_BODY_ALPHA
inline constexpr uint32_t kObjectTextFooterColour = 33104;      // ID_RIB_BUT_OBJECT_TEXT_FOOTER_COLOUR
inline constexpr uint32_t kObjectTextFooterAlpha = 33105;       // ID_RIB_BUT_OBJECT_TEXT_FOOTER_ALPHA
inline constexpr uint32_t kInsertObjectImportShapeOnly = 33106; // ID_INSERT_OBJECT_IMPORT_SHAPE_ONLY
inline constexpr uint32_t kObjectQuantity = 33108;              // ID_RIB_EDT_OBJECT_QUANTITY
inline constexpr uint32_t kObjectTextEffectIntro = 33109;       // ID_RIB_BUT_OBJECT_TEXT_EFFECT_INTRO
inline constexpr uint32_t kObjectTextEffectOutro = 33110;       // ID_RIB_BUT_OBJECT_TEXT_EFFECT_OUTRO
inline constexpr uint32_t kVisitShapesOnline = 33111;           // ID_VISIT_SHAPES_ONLINE
inline constexpr uint32_t kMovieCustomizeList = 33113;          // ID_MOVIE_CUSTOMIZE_LIST
inline constexpr uint32_t kObjectTextPadding = 33114;           // ID_RIB_BUT_OBJECT_TEXT_PADDING
inline constexpr uint32_t kMovieSmoothing = 33116;              // ID_CMB_MOVIE_SMOOTHING
inline constexpr uint32_t kObjectReflectivity = 33121;          // ID_CMB_OBJECT_REFLECTIVITY
inline constexpr uint32_t kSceneReflections = 33122;            // ID_SCENE_REFLECTIONS
inline constexpr uint32_t kObjectConditionalLogic = 33123;      // ID_OBJECT_CONDITIONAL_LOGIC
inline constexpr uint32_t kObjectTextFooterChild = 33124;       // ID_RIB_BUT_OBJECT_TEXT_FOOTER_CHILD
inline constexpr uint32_t kObjectTextTitleChild = 33132;        // ID_RIB_BUT_OBJECT_TEXT_TITLE_CHILD
inline constexpr uint32_t kObjectTextBodyChild = 33134;         // ID_RIB_BUT_OBJECT_TEXT_BODY_CHILD
inline constexpr uint32_t kFileNew = 57600;                     // ID_FILE_NEW
inline constexpr uint32_t kFileOpen = 57601;                    // ID_FILE_OPEN
inline constexpr uint32_t kFileSave = 57603;                    // ID_FILE_SAVE
inline constexpr uint32_t kFileSaveAs = 57604;                  // ID_FILE_SAVE_AS
inline constexpr uint32_t kFilePrintSetup = 57606;              // ID_FILE_PRINT_SETUP
inline constexpr uint32_t kFilePrint = 57607;                   // ID_FILE_PRINT
inline constexpr uint32_t kFilePrintDirect = 57608;             // ID_FILE_PRINT_DIRECT
inline constexpr uint32_t kFilePrintPreview = 57609;            // ID_FILE_PRINT_PREVIEW
inline constexpr uint32_t kEditCopy = 57634;                    // ID_EDIT_COPY
inline constexpr uint32_t kEditCut = 57635;                     // ID_EDIT_CUT
inline constexpr uint32_t kEditPaste = 57637;                   // ID_EDIT_PASTE
inline constexpr uint32_t kEditUndo = 57643;                    // ID_EDIT_UNDO
inline constexpr uint32_t kEditRedo = 57644;                    // ID_EDIT_REDO
inline constexpr uint32_t kAppAbout = 57664;                    // ID_APP_ABOUT
inline constexpr uint32_t kAppExit = 57665;                     // ID_APP_EXIT
inline constexpr uint32_t kHelpFinder = 57667;                  // ID_HELP_FINDER
inline constexpr uint32_t kViewStatusBar = 59393;               // ID_VIEW_STATUS_BAR

// Commands outside the ribbon table: menus, context menus and dialogs.
inline constexpr uint32_t kChooseBackgroundColour = 32815;     // the colour dialog for the scene background
inline constexpr uint32_t kScreenCustom = 32826;               // ID_SCREEN_CUSTOM: a screen shape of no preset

// Grid positions of the selected object (the position gallery).
inline constexpr uint32_t kPositionTopLeftQuadrant = 32952;
inline constexpr uint32_t kPositionLeftColumn = 32953;
inline constexpr uint32_t kPositionBottomLeftQuadrant = 32954;
inline constexpr uint32_t kPositionTopRow = 32955;
inline constexpr uint32_t kPositionCentral = 32956;
inline constexpr uint32_t kPositionBottomRow = 32957;
inline constexpr uint32_t kPositionTopRightQuadrant = 32958;
inline constexpr uint32_t kPositionRightColumn = 32959;
inline constexpr uint32_t kPositionBottomRightQuadrant = 32960;

// Object context menus (canvas and objects pane).
inline constexpr uint32_t kObjectDelete = 32997;
inline constexpr uint32_t kObjectRename = 33117;
inline constexpr uint32_t kBaseMaterialPicture = 33052;
inline constexpr uint32_t kBaseMaterialIntro = 33053;
inline constexpr uint32_t kBaseMaterialMain = 33054;
inline constexpr uint32_t kBaseMaterialOutro = 33055;
inline constexpr uint32_t kEditClear = 57632;                  // ID_EDIT_CLEAR: the pane's Delete key

// An album's item in the objects pane.
inline constexpr uint32_t kAlbumEdit = 32998;
inline constexpr uint32_t kAlbumDelete = 32999;

// Text tags of the text editor's Insert menu.
inline constexpr uint32_t kTagBulletAngleSingle = 32913;
inline constexpr uint32_t kTagBulletAngleDouble = 32915;
inline constexpr uint32_t kTagBulletCircleSmall = 32907;
inline constexpr uint32_t kTagBulletCircleLarge = 32906;
inline constexpr uint32_t kTagBulletSquareSmall = 32909;
inline constexpr uint32_t kTagBulletSquareLarge = 32916;
inline constexpr uint32_t kTagBulletTriangle = 32911;
inline constexpr uint32_t kTagClockDateTimeLong = 32922;
inline constexpr uint32_t kTagClockDateTimeShort = 32867;
inline constexpr uint32_t kTagClockDateLong = 32921;
inline constexpr uint32_t kTagClockDateShort = 32886;
inline constexpr uint32_t kTagClockTime = 32887;
inline constexpr uint32_t kTagClockTimestamp = 32888;
inline constexpr uint32_t kTagCountdownFiveMinutes = 32891;
inline constexpr uint32_t kTagCountdownDaily = 32897;
inline constexpr uint32_t kTagCountdownAnnual = 32898;
inline constexpr uint32_t kTagCountdownSingle = 32899;

// Help.
inline constexpr uint32_t kHelpIndex = 57666;                  // ID_HELP_INDEX
inline constexpr uint32_t kHelp = 57670;                       // ID_HELP

// Popup menus numbered from one base: the recent files (and the start-up
// dialog's slot menus) are kRecentFileFirst plus the entry index.
inline constexpr uint32_t kRecentFileFirst = 57616;            // ID_FILE_MRU_FILE1

// The picture-source menu of the picture fields reuses those numbers; it is a
// menu of its own, so its items are named apart.
inline constexpr uint32_t kPictureGallery = 57616;
inline constexpr uint32_t kPictureOnline = 57617;
inline constexpr uint32_t kPictureBackgrounds = 57618;
inline constexpr uint32_t kPictureMine = 57619;
inline constexpr uint32_t kPictureShared = 57620;
inline constexpr uint32_t kPictureWallpapers = 57626;
inline constexpr uint32_t kPictureAccounts = 57627;

}  // namespace studio::commands
