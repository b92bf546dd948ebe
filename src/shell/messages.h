/*
 * Holds the fixed texts that the shell prints, as compile-time views of string literals, so a view
 * can be kept or passed by value without owning a buffer. Being inline, each constant is one
 * object across the source files that include it. A caller picks the text for the failure it met
 * and hands it to a line writer, as applyRedirections does.
 */
#pragma once
// The interpreter's messages, worded as MS-DOS 3.3's COMMAND.COM words them.
// Each is one line; the writer adds the CR LF.

#include <string_view>

namespace shell::message {

inline constexpr std::string_view badCommand = "Bad command or file name";
inline constexpr std::string_view invalidDrive = "Invalid drive specification";
inline constexpr std::string_view invalidDriveInSearchPath = "Invalid drive in search path";
inline constexpr std::string_view invalidDirectory = "Invalid directory";
inline constexpr std::string_view unableToCreateDirectory = "Unable to create directory";
// First half of a two-line message; removeDirectoryFailed2 completes the sentence, so the two
// belong together in this order.
inline constexpr std::string_view removeDirectoryFailed1 = "Invalid path, not directory,";
inline constexpr std::string_view removeDirectoryFailed2 = "or directory not empty";
// Among its uses, applyRedirections prints it for a "<" redirection that fails, whatever the DOS
// error was.
inline constexpr std::string_view fileNotFound = "File not found";
inline constexpr std::string_view copiedOntoItself = "File cannot be copied onto itself";
inline constexpr std::string_view destinationLost = "Content of destination lost before copy";
inline constexpr std::string_view insufficientDiskSpace = "Insufficient disk space";
inline constexpr std::string_view fileCreationError = "File creation error";
inline constexpr std::string_view invalidParameterCount = "Invalid number of parameters";
inline constexpr std::string_view syntaxError = "Syntax error";
inline constexpr std::string_view accessDenied = "Access denied";
inline constexpr std::string_view errorInExeFile = "Error in EXE file";
inline constexpr std::string_view duplicateOrNotFound = "Duplicate file name or File not found";
// Ends in a blank, which keeps an answer typed on the same line apart from the question.
inline constexpr std::string_view areYouSure = "Are you sure (Y/N)? ";
inline constexpr std::string_view noPath = "No Path";
inline constexpr std::string_view echoIsOn = "ECHO is on";
inline constexpr std::string_view echoIsOff = "ECHO is off";
inline constexpr std::string_view batchFileMissing = "Batch file missing";
inline constexpr std::string_view pipeFileError = "Intermediate file error during pipe";

}  // namespace shell::message
