/*
 * Checks how the interface language is chosen, stored and applied to texts, and that the Russian
 * table is complete. L::t takes the Hebrew and English texts, and sometimes the Russian one;
 * without it, the English text is the key looked up in Ru::words. The language comes from the
 * stored setting, or from the device's first preferred language when nothing is stored. Both are
 * state shared by the whole process, so the tests that touch them build on a fixture that clears
 * them. The later tests compare the table with a pinned list of keys and check the wording and
 * shape of its texts.
 */
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/word.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// The same setting that L reads and writes. The tests use it to store, remove or inspect the
// choice behind L's back.
const QString languageKey = u"qv.lang"_s;

// Every English key the interface looks up in Russian, in table order. Pinned here so that a key
// lost from the table (or a key edited by a stray keystroke) fails loudly instead of showing
// English in a Russian interface.
const QStringList expectedKeys = {u"Chat"_s, u"Voice"_s, u"Board"_s, u"Tasks"_s, u"Center"_s, u"Memory"_s,
    u"Projects"_s, u"Automations"_s, u"Connections"_s, u"Devices"_s, u"Engine"_s, u"Marketing"_s, u"Skills"_s,
    u"Admin"_s, u"More"_s, u"Settings"_s, u"Account"_s, u"User"_s, u"Role"_s, u"Plan"_s, u"This month"_s,
    u"Last 24 hours"_s, u"Plans and upgrade"_s, u"Sign out"_s, u"Sign in"_s, u"Signed out."_s,
    u"Delete account"_s, u"Your account was deleted."_s, u"Delete your account?"_s, u"Delete my account"_s,
    u"Cancel"_s,
    u"Your account, chats, projects, automations and files are erased from our servers now. This cannot be undone. An App Store subscription is not cancelled by this: manage it in Settings, your name, Subscriptions."_s,
    u"The account could not be deleted. Check the connection and try again."_s, u"Username"_s, u"Password"_s,
    u"Your session ended. Sign in to continue."_s, u"Language"_s, u"Interface language"_s,
    u"The pick is stored server side, so Telegram and memory follow it too."_s, u"Spoken replies"_s, u"On"_s,
    u"Off"_s, u"The opening tour"_s, u"Brain"_s, u"Tuning"_s, u"Parallel tasks"_s, u"System"_s,
    u"Reasoning effort"_s, u"Picked per message, by what it is"_s, u"Fast, for short questions"_s,
    u"The balanced middle"_s, u"For real work"_s, u"For a problem that is stuck"_s, u"As deep as it goes"_s,
    u"Lazy-dev mode"_s, u"Codex fast mode"_s, u"How much to report while working"_s, u"The answer only"_s,
    u"The default"_s, u"Every step"_s, u"A side task, without stopping this one"_s,
    u"Stop the active answer"_s, u"Search, remember, forget"_s, u"Bot health"_s, u"Every command"_s,
    u"Write a message"_s, u"You"_s, u"No messages yet"_s, u"Live"_s, u"Syncing"_s, u"Camera"_s,
    u"File or photo"_s, u"That recording was too short."_s, u"No microphone permission."_s, u"Commands"_s,
    u"Reply"_s, u"Copy"_s, u"Waiting on you"_s, u"Approve"_s, u"Deny"_s, u"Running"_s, u"Done"_s, u"Failed"_s,
    u"Stop"_s, u"Nothing here yet"_s, u"Refresh"_s, u"Open"_s, u"Close"_s, u"Today"_s, u"Yesterday"_s,
    u"Now"_s, u"Continue"_s, u"Skip"_s, u"Start"_s, u"I already have an account"_s, u"Monthly"_s, u"Yearly"_s,
    u"a month"_s, u"a year"_s, u"Choose"_s, u"Current plan"_s, u"Regular usage"_s, u"units in any 24 hours"_s,
    u"at once"_s, u"Reconnecting…"_s, u"The session is fine, the network is not back yet."_s,
    u"The same credentials as the browser app."_s, u"Sign in with your permanent credentials."_s,
    u"No account yet · see the plans"_s, u"Sign-in failed."_s, u"Send the task. Get the result."_s,
    u"One sentence, typed or spoken. It gathers the context, does the work in your own tools, and brings back the result."_s,
    u"Hold it and turn it"_s, u"It remembers your business."_s,
    u"Clients, prices, promises, what was agreed and when. The answer in month six beats the answer in week one."_s,
    u"You stop repeating yourself"_s, u"It works while you sleep."_s,
    u"Morning brief, quote follow-ups, invoice chases. Describe the routine once and it runs from then on."_s,
    u"The repeating work leaves your calendar"_s, u"Nothing is done until it is checked."_s,
    u"What was sent, what changed, what the other system confirmed. If a step failed you are told plainly, not with a cheerful “done”."_s,
    u"You can trust the word finished"_s, u"Next"_s, u"See the plans"_s, u"Invoices"_s, u"Clients"_s,
    u"Prices"_s, u"Promises"_s, u"Decisions"_s, u"Documents"_s, u"History"_s, u"Sent"_s, u"Booked"_s,
    u"Confirmed"_s, u"Published"_s, u"Checked"_s, u"Plans"_s, u"Loading plans…"_s,
    u"The plans did not load"_s, u"No plans to show right now."_s, u"Could not load the plans."_s,
    u"Yearly · save 10%"_s, u"Pick a ceiling, not a token bundle."_s,
    u"A task is one finished outcome with a receipt: a message sent and confirmed, a meeting booked, a report produced, a page published. Not a message, not a token, not a seat."_s,
    u"No overage and no surprise invoice. Hit the ceiling and work waits until it clears, or you upgrade."_s,
    u"Your plan"_s, u"Most chosen"_s, u"/ month"_s, u"One task at a time"_s,
    u"No overage. No surprise invoice."_s, u"Telegram, iPhone, watch and browser"_s,
    u"No microphone access"_s, u"Could not open the call"_s, u"No connection"_s, u"Call dropped"_s,
    u"Calling"_s, u"Accepted"_s, u"Streaming"_s, u"Completed"_s, u"Needs attention"_s,
    u"Live calling is off right now."_s, u"What is happening behind the call"_s, u"Ready to call"_s,
    u"Connecting…"_s, u"Listening"_s, u"Speaking"_s, u"The server answered in an unexpected shape: "_s,
    u"Could not load the conversation."_s, u"Working on it"_s, u"Something failed."_s,
    u"The message was not sent."_s, u"Cannot reach the server. The message was not sent."_s,
    u"Transcription failed."_s, u"The recording was not sent."_s, u"Earlier messages"_s, u"Voice message"_s,
    u"Attachment"_s, u"Recording…"_s, u"The local brain on the M4"_s, u"Codex Ultra with parallel agents"_s,
    u"A light touch"_s, u"As short as it gets"_s, u"Run my next message in parallel"_s,
    u"Push what is running now into parallel"_s, u"Ask about a run without interrupting it"_s,
    u"Cancel the armed task"_s, u"Search the knowledge graph"_s, u"Done, stuck, and the next step"_s,
    u"Token usage per brain"_s, u"Manage sessions"_s, u"Resume a stuck session"_s,
    u"Reset the session completely"_s, u"Start fresh"_s, u"Connected"_s, u"Disconnected"_s, u"Connect"_s,
    u"Disconnect"_s, u"Connected now"_s, u"Connected."_s, u"The connection failed."_s, u"Add a connection"_s,
    u"Search apps"_s, u"No connections."_s, u"Connect with a QR code"_s, u"Linked"_s, u"Not linked"_s,
    u"WhatsApp > Linked devices > Link a device, then scan this."_s, u"Mine"_s, u"Scheduled"_s, u"One-off"_s,
    u"Ideas"_s, u"Archive"_s, u"Expired"_s, u"Deleted"_s, u"Finished"_s, u"No archived schedules yet"_s,
    u"No automations of your own yet."_s, u"Run now"_s, u"runs"_s, u"Turn this on"_s,
    u"No enrolled devices."_s, u"seen just now"_s, u"Posting"_s, u"Paused"_s, u"Visits"_s, u"Leads"_s,
    u"Distribution servers"_s, u"Landing page"_s, u"People"_s, u"Views"_s, u"Seats"_s, u"Activity"_s,
    u"turns"_s, u"days"_s, u"Worth your attention"_s, u"Where the system is growing"_s, u"System pulse"_s,
    u"coverage"_s, u"This cycle"_s, u"Entities"_s, u"Relations"_s, u"Days"_s, u"Since"_s, u"Ask the memory"_s,
    u"What about?"_s, u"entities"_s, u"relations"_s, u"Growth"_s, u"Entity types"_s, u"Strongest hubs"_s,
    u"The graph returned nothing for that."_s, u"Cannot reach the server."_s, u"Rate"_s,
    u"runs with full evidence"_s, u"criteria"_s, u"receipts"_s, u"Waiting for you"_s, u"Reject"_s,
    u"Running now"_s, u"Quiet. Nothing is running."_s, u"Attention"_s, u"Queued"_s, u"Total"_s, u"Active"_s,
    u"All"_s, u"Nothing here."_s, u"Outcome"_s, u"Error"_s, u"Proof"_s, u"Stop this task"_s, u"Task"_s,
    u"No open projects."_s, u"of milestones"_s, u"Update overdue"_s, u"Machines"_s, u"machines"_s,
    u"online"_s, u"Online"_s, u"Offline"_s, u"Actions"_s, u"Shell"_s, u"No shell"_s, u"Check now"_s,
    u"Checking…"_s, u"Week"_s, u"Clean"_s, u"Average"_s, u"Actions all time"_s, u"Time worked"_s,
    u"Busiest hour"_s, u"Connected since"_s, u"Machine health"_s, u"Disk"_s, u"free of"_s, u"Battery"_s,
    u"Load"_s, u"Uptime"_s, u"Power"_s, u"actions in 14 days"_s, u"today"_s, u"failed"_s,
    u"Work mix, 30 days"_s, u"Quiet. Nothing has run here in two weeks."_s, u"What we did here"_s,
    u"What failed"_s, u"What we know about it"_s, u"Skills for this machine"_s, u"Where we left off"_s,
    u"asked"_s, u"did"_s, u"Could not reach that machine."_s, u"Accounts"_s, u"Arch"_s, u"CPU"_s,
    u"Claude accounts"_s, u"Commands today"_s, u"Completion rate"_s, u"Connect an account"_s, u"Cores"_s,
    u"Created"_s, u"Days tracked"_s, u"Demoted"_s, u"Distributed"_s, u"Enrolled"_s,
    u"Every request the assistant works on counts once: a message in the chat, a recording, a parallel task, or an automation firing. An answer that takes a minute and an answer that takes an hour count the same."_s,
    u"Every skill"_s, u"Evidence"_s, u"Evidence ready"_s, u"Healthy servers"_s, u"Hubs"_s, u"Injectable"_s,
    u"Last seen"_s, u"Live calling is off"_s, u"Machine"_s, u"Mute"_s, u"Needs you"_s, u"Never retrieved"_s,
    u"New entities"_s, u"New relations"_s, u"No"_s, u"No active projects."_s, u"No app by that name."_s,
    u"No messages yet."_s, u"No skills to show."_s, u"OS"_s, u"Opened"_s, u"Pick a file"_s, u"Profiles"_s,
    u"RAM"_s,
    u"Reading. Opening the board, the tasks, the memory or any other screen costs nothing, however often you refresh it."_s,
    u"Replying to: "_s, u"Runs"_s, u"Signing in…"_s, u"Start a call"_s, u"Switch to the seat's own account"_s,
    u"Switch to the system account"_s, u"That link is no longer valid."_s,
    u"The app plans also carry a rolling 24-hour ceiling, so one person's heavy week does not take the system away from everybody else. A plan bought from the website carries no such ceiling."_s,
    u"The daily window"_s, u"The knowledge graph"_s, u"The ladder of brains"_s,
    u"The same assistant, three sizes of usage."_s, u"The server returned no link."_s,
    u"This machine is no longer in the fleet."_s, u"Type a task, or hold the microphone"_s,
    u"Type or record the first task."_s, u"Unmute"_s, u"Updated"_s, u"What counts as usage"_s,
    u"What counts as usage?"_s, u"What is counted"_s, u"What is not counted"_s, u"What stands out"_s,
    u"What we know"_s, u"Working on it…"_s, u"Yes"_s, u"▶ Play"_s, u"/ year"_s,
    u"A notification is sent when a task finishes, in a conversation or in a project."_s,
    u"Activity summary"_s, u"Activity will appear here during the call."_s,
    u"Add a project and set up progress checks. Its updates will appear here."_s, u"Add another account"_s,
    u"Admin brain"_s, u"After you approve on OpenAI, the account will connect here automatically."_s,
    u"Agent call"_s, u"All models"_s, u"All types"_s, u"Allowed"_s, u"An API per website"_s,
    u"Attach to chat"_s, u"Back ten seconds"_s, u"Billed monthly"_s, u"Billed yearly"_s, u"Blocked"_s,
    u"Briefings"_s, u"Call"_s,
    u"Cancellation was requested. Confirmation is still pending; refresh the status."_s,
    u"Check connection"_s, u"Checking connection…"_s, u"Checking the account…"_s, u"Choose a voice"_s,
    u"Choose audio device"_s, u"Codex accounts"_s, u"Communication rules"_s,
    u"Connect a Bluetooth headset, then choose it again."_s, u"Connect a ChatGPT account"_s,
    u"Connect a Claude account"_s, u"Connect account"_s,
    u"Connect additional ChatGPT accounts. When one reaches its usage limit, work moves to the next. If every account is limited, Claude Opus 5 continues with a clear notice."_s,
    u"Connect your ChatGPT accounts. When one reaches its limit, work moves to another available account of yours. If all are limited, you will see a notice."_s,
    u"Connected for"_s, u"Connected: "_s, u"Contact or group name"_s, u"Content"_s,
    u"Continues in the next message"_s, u"Conversation connected"_s, u"Conversation ended"_s,
    u"Conversation history"_s, u"Cookies"_s, u"Cookies on file"_s, u"Copied"_s, u"Copy code"_s,
    u"Could not check the connection. Reopen Voice to try again."_s, u"Could not load connections."_s,
    u"Could not load details."_s, u"Could not load the task status."_s,
    u"Could not load updates. Please try again."_s, u"Could not open the file."_s,
    u"Could not open the saved file."_s, u"Could not open this media."_s,
    u"Could not read messages waiting on this device."_s,
    u"Could not read the notification status. Please try again."_s, u"Could not remove the account."_s,
    u"Could not save on this device. Your message is still here."_s,
    u"Could not save the file on this device."_s, u"Could not save the message on this device. Try again."_s,
    u"Could not save the recording on this device."_s, u"Could not start the authorization. Try again."_s,
    u"Could not unlink."_s, u"Delete"_s, u"Delete this automation?"_s, u"Domain"_s,
    u"Each site gets its own API: sign in with a password or cookies, and actions that run to the end. An action counts only after it really passed."_s,
    u"Earlier updates"_s, u"Empty slot"_s, u"End call"_s,
    u"Enter these in a SIP app that supports background push (for example Groundwire). The password is kept only on the server."_s,
    u"Morrow 5.1 only"_s, u"File"_s, u"File too large. Attach up to 25 MB."_s, u"Finance"_s,
    u"Forward ten seconds"_s, u"General"_s, u"Harness"_s, u"Health"_s, u"Hearing you"_s, u"Hide"_s,
    u"Ideas, questions, things to get done.\nPalivondra is here, in real time."_s, u"Image"_s,
    u"In progress"_s, u"Incoming call"_s, u"Interruption threshold"_s, u"Link"_s,
    u"Link could not be saved. Your details are still here."_s, u"Link from WhatsApp"_s, u"Link to project"_s,
    u"Listening to you"_s, u"Live activity"_s, u"Loading media"_s, u"Loading…"_s, u"Long-term memory"_s,
    u"Make it yours"_s, u"Merged call"_s, u"Messages saved. Sending when connection returns."_s, u"Mic on"_s,
    u"Missed"_s, u"Muted"_s, u"Needs sign-in"_s, u"No activity updates were received for this attempt."_s,
    u"No calls yet"_s, u"No details yet."_s, u"No device is registered for this account."_s,
    u"No matches found."_s, u"No people or groups linked yet."_s, u"No recording"_s,
    u"No second line is set to ring."_s, u"No sign-in has been created yet."_s, u"No updates yet"_s,
    u"Not asked"_s, u"Not connected"_s, u"Not ready"_s, u"Not verified"_s, u"Notifications"_s,
    u"Open OpenAI"_s, u"Open Settings"_s, u"Open full result"_s, u"Open image"_s, u"Open project"_s,
    u"Open projects"_s, u"Open the Anthropic authorization"_s, u"OpenAI sign-in needs reconnecting"_s,
    u"Opening the Anthropic authorization…"_s, u"Organize memory"_s, u"Out of quota. Back at "_s,
    u"Outgoing call"_s, u"Partial"_s, u"Paste the code here"_s,
    u"Paste the cookies as JSON from a browser already signed in."_s, u"Paste your sign-in link"_s,
    u"Pause"_s, u"Permission on this device"_s, u"Phone number"_s, u"Photo"_s, u"Play"_s,
    u"Preparing a reply"_s, u"Previous"_s, u"Processing"_s, u"Progress"_s, u"Project"_s, u"Project role"_s,
    u"Quiet"_s, u"Ready"_s, u"Ready to connect"_s, u"Ready to talk"_s, u"Receiver"_s, u"Reconnect"_s,
    u"Reconnecting"_s, u"Recorded outgoing call"_s, u"Recording did not load"_s,
    u"Recording… tap the microphone to send"_s, u"Refresh cancellation status"_s, u"Registered device"_s,
    u"Reminders"_s, u"Remove"_s, u"Remove account"_s, u"Remove this Codex account?"_s, u"Request routing"_s,
    u"Reset"_s, u"Restore"_s, u"Resume"_s, u"Retry"_s, u"Returned to voice"_s, u"Run again"_s,
    u"Running again…"_s, u"SIP app sign-in"_s, u"SIP sign-in"_s, u"Sales"_s, u"Save"_s, u"Save and check"_s,
    u"Save did not finish. Your text is still here."_s, u"Saved on device · waiting to send"_s,
    u"Saved. The connection check is running."_s, u"Search"_s,
    u"Search did not finish. Check that WhatsApp is connected in Settings."_s,
    u"Search your connected WhatsApp"_s, u"Send test notification"_s, u"Sending saved messages…"_s,
    u"Sending stopped. Tap to retry"_s, u"Sent. The notification should arrive now."_s, u"Server"_s,
    u"Set up automations"_s,
    u"Set up automations to receive updates here. When they run, their reports will appear here, organized by type."_s,
    u"Short-term memory"_s, u"Show"_s, u"Showing"_s,
    u"Sign in to the additional account on OpenAI. Enable device code login in ChatGPT Security settings if prompted."_s,
    u"Sign in with a password or cookies, actions proven end to end"_s,
    u"Sign in with the Claude account you want to use, approve, then paste the code you get back."_s,
    u"Sign in with the link"_s, u"Sign-in in progress. Open to continue."_s,
    u"Speak naturally, take your time"_s, u"Speaker"_s, u"Start a conversation"_s, u"Start sign-in"_s,
    u"Starting"_s, u"Starting conversation"_s,
    u"Stored only on the server, in a file only the system reads."_s, u"Summary"_s, u"Summary failed"_s,
    u"System Codex accounts"_s, u"System account"_s, u"Talk it through."_s, u"Task cancelled"_s,
    u"Task completed"_s, u"Task failed"_s, u"Task interrupted, progress saved"_s,
    u"Task started. Activity updates will appear here."_s, u"Palivondra is speaking"_s, u"Temporary"_s,
    u"That link is no longer valid. Ask for a new one."_s,
    u"The Apple push key is not installed on the server yet."_s,
    u"The Apple team id is missing from the server settings."_s, u"The account could not be connected."_s,
    u"The account every seat's work runs on. Spares here cover everyone when it runs out."_s,
    u"The audio device is unavailable. Reconnect it and reopen the call."_s,
    u"The call is unavailable. You can start a new call."_s,
    u"The line marks the threshold. If replies cut off too easily, move right. If it is hard to interrupt, move left."_s,
    u"The mailed link opens the browser. Pasted here it signs you in to the app."_s,
    u"The server can send notifications to this account."_s, u"The server cannot send yet: "_s,
    u"The test could not be sent."_s, u"This cannot be undone."_s, u"This device"_s,
    u"This device is not registered with the server yet."_s, u"This seat runs on"_s,
    u"This seat's work runs on its own accounts only, never on ours."_s, u"Tool"_s, u"Transcribed"_s,
    u"Transcript"_s, u"Transcript failed"_s, u"Transport"_s, u"Triggered by"_s, u"Try again"_s, u"Type"_s,
    u"Unknown"_s, u"Unlink"_s, u"Unlink from this project?"_s, u"Update"_s, u"Update source"_s, u"Updates"_s,
    u"Usage limit reached. Available again: "_s, u"User ID"_s, u"User and password"_s,
    u"Voice call in progress"_s, u"Voice is not available for this account."_s,
    u"Voice is off in Settings. Turn it on there to start a call."_s, u"Voice is temporarily unavailable."_s,
    u"Voice language"_s, u"Voice message.wav"_s, u"Voice settings"_s, u"Voicemail"_s, u"Volume"_s,
    u"Waiting for OpenAI"_s, u"Waiting to continue"_s, u"Working"_s,
    u"Workspace could not be saved. Please try again."_s, u"Writes"_s, u"Your Claude accounts"_s,
    u"Your Codex accounts"_s, u"Your message is saved on this device. Tap Retry on the message."_s,
    u"Your one-time code"_s, u"Your phone is ringing…"_s,
    u"Your preference is saved. Live calling is not yet available for this account."_s,
    u"Your selected brain and effort stay saved."_s, u"Your tasks"_s,
    u"Your work runs on your own accounts. When one runs out, the next one takes over."_s, u"build"_s,
    u"its own accounts (open)"_s, u"own accounts"_s, u"runs every seat"_s, u"the system account"_s};

// Base for the tests that change the language. It clears the stored choice on both sides of a
// test, so a test starts with nothing stored and leaves nothing for the next.
class LangTest : public testing::Test
{
protected:
    // With the key gone, the device languages decide until the test stores a choice. A value left
    // by an earlier run would otherwise outrank them.
    void SetUp() override { Defaults::remove(languageKey); }
    void TearDown() override
    {
        Defaults::remove(languageKey);
        // No value ends the override, unlike an empty list, which stands for a device without any
        // preference.
        L::setDeviceLanguagesForTesting(std::nullopt);
    }
};

struct DeviceCase
{
    const char *name;
    // In the device's order of preference; only the first entry counts.
    QStringList preferred;
    // One of the three codes "he", "ru" and "en"; English stands in for every language that is not
    // Hebrew or Russian.
    QString expected;
};
// Needs no cleanup fixture, as the test passes the list in and only looks at the code returned.
class LangDeviceDefault : public testing::TestWithParam<DeviceCase>
{
};

TEST_P(LangDeviceDefault, FirstPreferredLanguagePicksTheCode)
{
    EXPECT_EQ(L::deviceDefault(GetParam().preferred), GetParam().expected);
}

// Case and region don't matter: "RU-RU" and "ru_UA" both give "ru", and the old code "iw" still
// means Hebrew. The list is not searched for a supported language, so "pt-BR" followed by "ru-RU"
// gives "en", not "ru". The "C" locale and an empty list give "en" as well.
INSTANTIATE_TEST_SUITE_P(Rows, LangDeviceDefault,
    testing::Values(DeviceCase {"hebrew", {u"he-IL"_s}, u"he"_s},
        DeviceCase {"oldHebrewCode", {u"iw-IL"_s}, u"he"_s},
        DeviceCase {"hebrewInCapitals", {u"HE"_s}, u"he"_s},
        DeviceCase {"russianInCapitals", {u"RU-RU"_s}, u"ru"_s},
        DeviceCase {"russianWithUnderscore", {u"ru_UA"_s}, u"ru"_s},
        DeviceCase {"portuguese", {u"pt-BR"_s}, u"en"_s},
        DeviceCase {"croatianIsNotHebrew", {u"hr-HR"_s}, u"en"_s},
        DeviceCase {"englishFirst", {u"en-US"_s, u"he-IL"_s}, u"en"_s},
        DeviceCase {"onlyTheFirstCounts", {u"pt-BR"_s, u"ru-RU"_s}, u"en"_s},
        DeviceCase {"cLocale", {u"C"_s}, u"en"_s}, DeviceCase {"emptyList", {}, u"en"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct ChoiceCase
{
    const char *name;
    // No value leaves the key missing, which is not the same as storing an empty text: the first
    // asks the device, the second gives English.
    std::optional<QString> stored;
    QStringList device;
    QString looked; // L::t(he, en) with a key of the Russian table
    QString given; // L::t(he, en, ru)
    QString language; // L::current() as a code
};
// Takes WithParamInterface rather than TestWithParam because LangTest already derives from
// testing::Test, and a second Test base would make the fixture ambiguous.
class LangChoice : public LangTest, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(LangChoice, PicksTheTextOfTheCurrentLanguage)
{
    const ChoiceCase &row = GetParam();
    // Set for every row, also for those with a stored code, so that a row shows which of the two
    // sources won.
    L::setDeviceLanguagesForTesting(row.device);
    if (row.stored)
        Defaults::set(languageKey, *row.stored);
    // "Continue" is a key of the Russian table, so this goes through the lookup; the next check
    // passes its own Russian and needs no entry.
    EXPECT_EQ(L::t(u"המשך"_s, u"Continue"_s), row.looked);
    EXPECT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), row.given);
    // Turns the language into a code that prints readably on failure; anything but Hebrew and
    // Russian counts as "en".
    const QString current = L::current() == L::Language::He ? u"he"_s
        : L::current() == L::Language::Ru                   ? u"ru"_s
                                                            : u"en"_s;
    EXPECT_EQ(current, row.language);
}

// A stored value has to be an exact code and shuts the device out even when it is not one. With
// "fr" stored on a Russian device the result is English, not Russian, and "HE" on a Hebrew device
// is English too. Only the rows with nothing stored follow the device, where case and region are
// forgiven.
INSTANTIATE_TEST_SUITE_P(Rows, LangChoice,
    testing::Values(ChoiceCase {"hebrew", u"he"_s, {u"en-US"_s}, u"המשך"_s, u"שלום"_s, u"he"_s},
        ChoiceCase {"english", u"en"_s, {u"he-IL"_s}, u"Continue"_s, u"Hello"_s, u"en"_s},
        ChoiceCase {"russian", u"ru"_s, {u"en-US"_s}, u"Далее"_s, u"Привет"_s, u"ru"_s},
        ChoiceCase {"unexpectedStoredValue", u"fr"_s, {u"ru-RU"_s}, u"Continue"_s, u"Hello"_s, u"en"_s},
        ChoiceCase {"storedInCapitals", u"HE"_s, {u"he-IL"_s}, u"Continue"_s, u"Hello"_s, u"en"_s},
        ChoiceCase {"storedEmpty", u""_s, {u"ru-RU"_s}, u"Continue"_s, u"Hello"_s, u"en"_s},
        ChoiceCase {"nothingStoredHebrewDevice", std::nullopt, {u"iw-IL"_s}, u"המשך"_s, u"שלום"_s, u"he"_s},
        ChoiceCase {
            "nothingStoredRussianDevice", std::nullopt, {u"RU-RU"_s}, u"Далее"_s, u"Привет"_s, u"ru"_s},
        ChoiceCase {
            "nothingStoredOtherDevice", std::nullopt, {u"pt-BR"_s}, u"Continue"_s, u"Hello"_s, u"en"_s},
        ChoiceCase {"nothingStoredNoPreference", std::nullopt, {}, u"Continue"_s, u"Hello"_s, u"en"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct SetCase
{
    const char *name;
    // What the caller passes to L::set, known code or not.
    QString given;
    QStringList device;
    // What the settings hold afterwards, which is always one of the three codes.
    QString stored;
};
class LangSet : public LangTest, public testing::WithParamInterface<SetCase>
{
};

// Writing is stricter than reading: an unknown code is never stored but replaced by the device
// default, whereas an unknown code already in the store reads as English.
TEST_P(LangSet, StoresOnlyAKnownCodeElseTheDeviceDefault)
{
    L::setDeviceLanguagesForTesting(GetParam().device);
    // Starts from a known choice, so a row that ends in "ru" or "he" proves that L::set wrote
    // something and did not just leave the old value.
    Defaults::set(languageKey, u"en"_s);
    L::set(GetParam().given);
    // Reads the store itself, since L::code could hide a bad value by showing it as English.
    EXPECT_EQ(Defaults::text(languageKey), GetParam().stored);
}

// Codes are taken only as spelled. "HE" on a Russian device stores "ru", and "he-IL" on a
// Portuguese one stores "en": the region is not dropped to find "he". The device list is read by
// its own looser rules, so the "iw" device gives "he".
INSTANTIATE_TEST_SUITE_P(Rows, LangSet,
    testing::Values(SetCase {"russian", u"ru"_s, {u"he-IL"_s}, u"ru"_s},
        SetCase {"hebrew", u"he"_s, {u"ru-RU"_s}, u"he"_s},
        SetCase {"english", u"en"_s, {u"ru-RU"_s}, u"en"_s},
        SetCase {"unknownCode", u"fr"_s, {u"ru-RU"_s}, u"ru"_s},
        SetCase {"capitals", u"HE"_s, {u"ru-RU"_s}, u"ru"_s},
        SetCase {"withRegion", u"he-IL"_s, {u"pt-BR"_s}, u"en"_s},
        SetCase {"trailingSpace", u"he "_s, {u"iw"_s}, u"he"_s},
        SetCase {"empty", u""_s, {u"he-IL"_s}, u"he"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Follows one choice through the three readers, code, current and t, which must agree, and then
// replaces it through the other setter.
TEST_F(LangTest, SetCurrentIsReadBackAndOutranksTheDevice)
{
    // Hebrew here, so that a choice that failed to outrank the device would show as Hebrew below.
    L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(L::code(), u"ru"_s);
    EXPECT_EQ(L::current(), L::Language::Ru);
    EXPECT_EQ(L::t(u"המשך"_s, u"Next"_s), u"Далее"_s);
    // A choice made elsewhere (the session storing the account's preference) shows at once.
    L::set(u"en"_s);
    EXPECT_EQ(L::t(u"המשך"_s, u"Next"_s), u"Next"_s);
}

// Every way the language is written: the next text after it is in the new language, though the
// one before it had the old one kept.
struct ChangeCase
{
    const char *name;
    // Held as a function because the rows are built before any test runs; the write must happen
    // only after the test has shown its first texts.
    std::function<void()> change;
    // Differs from "Hello" in every row, so a language kept from before the change can't pass.
    QString shown; // L::t(he, en, ru) right after
};
class LangChange : public LangTest, public testing::WithParamInterface<ChangeCase>
{
};

TEST_P(LangChange, TheNextTextFollowsAtOnce)
{
    // English on the device as well as in the store, so the first texts are English whichever
    // source is asked.
    L::setDeviceLanguagesForTesting(QStringList {u"en-US"_s});
    Defaults::set(languageKey, u"en"_s);
    // Several reads, so that whatever L keeps between calls is already filled when the change
    // comes.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), u"Hello"_s);
    // A failed ASSERT inside a row's function leaves only that function; the check below still
    // runs.
    GetParam().change();
    EXPECT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), GetParam().shown);
}

// Each row is a different route to a new language: through L, through the settings directly, or
// through the device. Code that keeps the language between calls has to notice all of them. A new
// way of writing the setting belongs here too.
INSTANTIATE_TEST_SUITE_P(Rows, LangChange,
    testing::Values(ChangeCase {"set", [] { L::set(u"ru"_s); }, u"Привет"_s},
        ChangeCase {"setCurrent", [] { L::setCurrent(L::Language::He); }, u"שלום"_s},
        ChangeCase {"storedDirectly", [] { Defaults::set(languageKey, u"he"_s); }, u"שלום"_s},
        ChangeCase {"removedToTheDevice",
            [] {
                // Changes nothing yet, as "en" is still stored and outranks the device. The
                // removal after it brings Russian out.
                L::setDeviceLanguagesForTesting(QStringList {u"ru-RU"_s});
                Defaults::remove(languageKey);
            },
            u"Привет"_s},
        ChangeCase {"deviceChangesWhileNothingIsStored",
            [] {
                Defaults::remove(languageKey);
                // Makes L settle on the device's English with nothing stored. Without this read,
                // the change of device would have no kept value to replace, and the row would
                // prove nothing.
                ASSERT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), u"Hello"_s);
                L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
            },
            u"שלום"_s},
        ChangeCase {"removedWithItsPrefix",
            [] {
                L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
                // "qv.la" is a beginning of "qv.lang", so the language goes with it although its
                // full key is never named. The Hebrew device then decides.
                Defaults::removeStartingWith(u"qv.la"_s);
            },
            u"שלום"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Switching to another settings file changes the language without any write to the key, in either
// direction. A language remembered from the first file must not outlive the switch.
TEST_F(LangTest, AnotherSettingsFileIsReadForTheNextText)
{
    Defaults::set(languageKey, u"en"_s);
    ASSERT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), u"Hello"_s);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"settings.ini"_s);
    {
        // Scoped so that its destructor writes the value to disk before Defaults opens the same
        // file; still open, the value might not be there yet.
        QSettings other(file, QSettings::IniFormat);
        other.setValue(languageKey, u"ru"_s);
    }
    // Kept so that the switch can be undone. The fixture's cleanup then removes the key from the
    // usual file, not from the temporary one.
    const QString before = Defaults::file();
    Defaults::useFileForTesting(file);
    EXPECT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), u"Привет"_s);
    // Comes before the temporary folder is deleted at the end of the test, so Defaults is not left
    // on a file that is gone.
    Defaults::useFileForTesting(before);
    // The "en" stored at the start is still in the first file; the "ru" of the other one has not
    // leaked into it.
    EXPECT_EQ(L::t(u"שלום"_s, u"Hello"_s, u"Привет"_s), u"Hello"_s);
}

// A long list picks a text per label of every row at every redraw: a read of the settings store
// for each (a lock, a lookup, a copy of what it held) showed in every profile of a megabyte of
// rows. The language is read once and again only after a write.
TEST_F(LangTest, TextsChosenOverAndOverReadTheStoreOnce)
{
    // Done before the counter is noted, so that reads made while storing the choice don't count
    // against the limit.
    L::setCurrent(L::Language::Ru);
    // A running total for the whole process, so only the difference from here on means anything.
    const quint64 before = Defaults::reads();
    qsizetype chosen = 0;
    for (int i = 0; i < 100000; ++i)
        chosen += L::t(u"המשך"_s, u"Continue"_s).size() + L::t(u"א"_s, u"B"_s, u"В"_s).size();
    (void)L::code();
    (void)L::current();
    (void)L::locale();
    // "Далее" has 5 letters and "В" has 1, so each round adds 6 and the sum is 600000. One round
    // in another language would change it: "Continue" alone has 8.
    EXPECT_EQ(chosen, 100000 * (5 + 1));
    // The limit covers 200000 texts and one call each of code, current and locale. At most one of
    // them may go to the store, to learn the choice written above.
    EXPECT_LE(Defaults::reads() - before, 1u);
    // A write allows one more read, not one per text: the two texts after it must share it, so the
    // total stays at 2 or less.
    L::set(u"he"_s);
    EXPECT_EQ(L::t(u"א"_s, u"B"_s, u"В"_s), u"א"_s);
    EXPECT_EQ(L::t(u"א"_s, u"B"_s, u"В"_s), u"א"_s);
    EXPECT_LE(Defaults::reads() - before, 2u);
}

struct ExactCase
{
    const char *name;
    // Passed as the English text and so also as the key, compared letter by letter.
    QString english;
    // The Russian text when the key is found, otherwise the English unchanged.
    QString shown;
};
class RussianExactKey : public LangTest, public testing::WithParamInterface<ExactCase>
{
};

// A key that misses by a space, a letter's case or a dot shows its English text, not an empty one.
// A typo in a caller's text therefore gives English in a Russian interface instead of a gap.
TEST_P(RussianExactKey, RussianOnlyForTheExactEnglishText)
{
    L::setCurrent(L::Language::Ru);
    // The Hebrew argument is a filler; it would show up only if the language had not been set to
    // Russian.
    EXPECT_EQ(L::t(u"א"_s, GetParam().english), GetParam().shown);
}

// The rows come in near pairs. The key with the trailing space is found and the one without it is
// not; the single character "…" matches where three dots don't; and the line break in the welcome
// text can't be swapped for a space. An empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Rows, RussianExactKey,
    testing::Values(ExactCase {"trailingSpaceKept", u"The server answered in an unexpected shape: "_s,
                        u"Сервер ответил в неожиданном формате: "_s},
        ExactCase {"withoutTrailingSpace", u"The server answered in an unexpected shape:"_s,
            u"The server answered in an unexpected shape:"_s},
        ExactCase {"otherCase", u"continue"_s, u"continue"_s},
        ExactCase {"threeDotsAreNotAnEllipsis", u"Reconnecting..."_s, u"Reconnecting..."_s},
        ExactCase {"ellipsis", u"Reconnecting…"_s, u"Переподключение…"_s},
        ExactCase {"notAKey", u"Frobnicate the widgets"_s, u"Frobnicate the widgets"_s},
        ExactCase {"empty", u""_s, u""_s},
        ExactCase {"cannotReach", u"Cannot reach the server."_s, u"Нет связи с сервером."_s},
        ExactCase {"lineBreak", u"Ideas, questions, things to get done.\nPalivondra is here, in real time."_s,
            u"Идеи, вопросы, дела.\nPalivondra рядом, в реальном времени."_s},
        ExactCase {"lineBreakAsSpace",
            u"Ideas, questions, things to get done. Palivondra is here, in real time."_s,
            u"Ideas, questions, things to get done. Palivondra is here, in real time."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A Russian text given at the call wins over the table: "Continue" has the entry "Далее", yet
// "Продолжить" is shown. This lets one place word a text differently without touching the shared
// entry.
TEST_F(LangTest, AllThreeGivenNeverReadsTheTable)
{
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(L::t(u"המשך"_s, u"Continue"_s, u"Продолжить"_s), u"Продолжить"_s);
    // In English the given Russian is ignored, so passing it has no effect on the other languages.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(L::t(u"המשך"_s, u"Continue"_s, u"Продолжить"_s), u"Continue"_s);
}

// An English key with the Russian that it must show, for entries where the wording itself matters
// and not just that there is one.
struct TellingRow
{
    const char *name;
    QString english;
    QString russian;
};
// Shares LangTest's cleanup because it goes through L::t and has to store Russian as the language.
class RussianTelling : public LangTest, public testing::WithParamInterface<TellingRow>
{
};

TEST_P(RussianTelling, ShowsTheGivenRussian)
{
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(L::t(u"א"_s, GetParam().english), GetParam().russian);
}

// Keys may share a Russian text: Continue and Next are both "Далее", Engine and Harness both
// "Движок". Near twins are still separate entries, as with "Working on it" and the same words
// ending in "…", each keeping its own ending. Rewording one of these in the table means changing
// its row here as well.
INSTANTIATE_TEST_SUITE_P(Rows, RussianTelling,
    testing::Values(TellingRow {"more", u"More"_s, u"Ещё"_s},
        TellingRow {"continue", u"Continue"_s, u"Далее"_s}, TellingRow {"next", u"Next"_s, u"Далее"_s},
        TellingRow {"engine", u"Engine"_s, u"Движок"_s}, TellingRow {"harness", u"Harness"_s, u"Движок"_s},
        TellingRow {"live", u"Live"_s, u"На связи"_s},
        TellingRow {"working", u"Working on it"_s, u"Работаю"_s},
        TellingRow {"workingEllipsis", u"Working on it…"_s, u"Работаю…"_s},
        TellingRow {"reconnecting", u"Reconnecting…"_s, u"Переподключение…"_s},
        TellingRow {"unexpectedShape", u"The server answered in an unexpected shape: "_s,
            u"Сервер ответил в неожиданном формате: "_s},
        TellingRow {"replyingTo", u"Replying to: "_s, u"Ответ на: "_s},
        TellingRow {"yearly", u"Yearly · save 10%"_s, u"На год · скидка 10%"_s},
        TellingRow {"play", u"▶ Play"_s, u"▶ Воспроизвести"_s},
        TellingRow {"cookies", u"Cookies"_s, u"Cookies"_s},
        TellingRow {"voiceFile", u"Voice message.wav"_s, u"Голосовое сообщение.wav"_s},
        TellingRow {"speaking", u"Palivondra is speaking"_s, u"Palivondra говорит"_s},
        TellingRow {"welcome", u"Ideas, questions, things to get done.\nPalivondra is here, in real time."_s,
            u"Идеи, вопросы, дела.\nPalivondra рядом, в реальном времени."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Two checks together prove that the table and the list match. A lost or edited key is reported by
// name in the loop, while a key added only to the table shows up in the count. A new entry
// therefore has to go into both places.
TEST(RussianTable, HoldsEveryKeyAndNoOther)
{
    const QHash<QString, QString> &words = Ru::words();
    for (const QString &key : expectedKeys)
        EXPECT_TRUE(words.contains(key)) << "missing: " << key.toStdString();
    // Relies on the list naming each key once. The table can't hold a key twice, so a key pasted
    // twice into the list makes the list longer and fails here even though nothing is missing.
    EXPECT_EQ(words.size(), expectedKeys.size());
}

// Product and model names stay in Latin letters; every other Latin word in a Russian text is an
// English text that slipped through untranslated.
const QSet<QString> latinNames = {u"Telegram"_s, u"iPhone"_s, u"App"_s, u"Store"_s, u"Codex"_s, u"Ultra"_s,
    u"Claude"_s, u"Opus"_s, u"ChatGPT"_s, u"OpenAI"_s, u"Anthropic"_s, u"WhatsApp"_s, u"Palivondra"_s,
    u"Morrow"_s, u"M4"_s, u"API"_s, u"JSON"_s, u"QR"_s, u"SIP"_s, u"Groundwire"_s, u"Bluetooth"_s, u"Apple"_s,
    u"Team"_s, u"ID"_s, u"push"_s, u"Push"_s, u"cookies"_s, u"Cookies"_s, u"wav"_s};

// Walks the pinned list and checks each Russian text without judging its wording: it is there, it
// differs from the English, it keeps the spaces and line breaks that callers depend on, and it has
// no stray English word.
TEST(RussianTable, EveryTextIsTranslatedAndKeepsItsShape)
{
    // Starts at a letter and may go on with digits, so "M4" is matched as one name while the 10 in
    // "10%" is passed over. Cyrillic letters are outside the range.
    const QRegularExpression latinWord(u"[A-Za-z][A-Za-z0-9]*"_s);
    for (const QString &key : expectedKeys) {
        // A missing key gives an empty text here, so it fails the next check instead of stopping
        // the loop.
        const QString russian = Ru::words().value(key);
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(russian.trimmed().isEmpty());
        // The one key whose Russian is the same word. Another such entry would need its own
        // exception here.
        if (key != u"Cookies"_s) {
            EXPECT_NE(russian, key);
        }
        // A label that a value follows must still leave the space before the value.
        EXPECT_EQ(russian.endsWith(u' '), key.endsWith(u' ')) << russian.toStdString();
        // The front is held to the same rule as the end, so a text joined after another one
        // neither gains nor loses a space.
        EXPECT_EQ(russian.startsWith(u' '), key.startsWith(u' ')) << russian.toStdString();
        // The welcome text has one line break, and its Russian must have exactly one too, or it
        // would take up a different number of lines.
        EXPECT_EQ(russian.count(u'\n'), key.count(u'\n')) << russian.toStdString();
        // Names are compared by exact case, which is why both "push" and "Push" are listed. In
        // "Голосовое сообщение.wav" only "wav" is matched, and the list allows it. A new product
        // name in a Russian text has to be added to the list.
        for (const auto &match : latinWord.globalMatch(russian))
            EXPECT_TRUE(latinNames.contains(match.captured())) << "untranslated: " << russian.toStdString();
    }
}

// Entries whose Russian the pages that show them give word for word; each once read otherwise.
struct NamedEntry
{
    const char *name;
    // The table's key, which must match an entry exactly; a wrong key would read as an empty text
    // and fail the row.
    QString english;
    QString russian;
};
// No language is set or cleaned up, because Ru::word looks in the table whatever the current
// language is.
class NamedEntries : public testing::TestWithParam<NamedEntry>
{
};
TEST_P(NamedEntries, ReadAsThePagesGiveThem)
{
    EXPECT_EQ(Ru::word(GetParam().english), GetParam().russian);
}
// Change one of these only together with the page that shows it. Similar labels are separate
// entries: "Yearly" alone is "Ежегодно", while "Yearly · save 10%" begins with "На год". The
// neighbouring literals in the noOverage row join into one string before the suffix applies, so
// the space at the end of each piece is part of the text.
INSTANTIATE_TEST_SUITE_P(Pages, NamedEntries,
    testing::Values(
        NamedEntry {"audioDevice", u"The audio device is unavailable. Reconnect it and reopen the call."_s,
            u"Аудиоустройство недоступно. Подключите его снова и откройте звонок заново."_s},
        NamedEntry {"thisCycle", u"This cycle"_s, u"Текущий цикл"_s},
        NamedEntry {"linkInvalid", u"That link is no longer valid. Ask for a new one."_s,
            u"Эта ссылка больше не действует. Запросите новую."_s},
        NamedEntry {"mailedLink",
            u"The mailed link opens the browser. Pasted here it signs you in to the app."_s,
            u"Ссылка из письма открывает браузер. Вставленная сюда, она выполняет вход в приложение."_s},
        NamedEntry {"noOverage",
            u"No overage and no surprise invoice. Hit the ceiling and work waits until it clears, or you upgrade."_s,
            u"Без перерасхода и неожиданных счетов. Упёрлись в потолок, и работа ждёт, пока он обновится, "
            u"либо вы "
            u"повышаете тариф."_s},
        NamedEntry {"turns", u"turns"_s, u"обращений"_s},
        NamedEntry {"coverage", u"coverage"_s, u"покрытия"_s},
        NamedEntry {"admin", u"Admin"_s, u"Администрирование"_s},
        NamedEntry {"media", u"Could not open this media."_s, u"Не удалось открыть этот файл."_s},
        NamedEntry {"booked", u"Booked"_s, u"Назначено"_s},
        NamedEntry {"monthly", u"Monthly"_s, u"Ежемесячно"_s},
        NamedEntry {"yearly", u"Yearly"_s, u"Ежегодно"_s},
        NamedEntry {"loadingPlans", u"Loading plans…"_s, u"Загружаем тарифы…"_s},
        NamedEntry {"noPlans", u"No plans to show right now."_s, u"Сейчас тарифы недоступны."_s},
        NamedEntry {"mostChosen", u"Most chosen"_s, u"Выбирают чаще всего"_s},
        NamedEntry {"oneTask", u"One task at a time"_s, u"По одной задаче за раз"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Ru::word reports a missing key as an empty text, which lets a caller tell it from a translation.
// The fallback to English belongs to L::t, not to the table.
TEST(RussianTable, WordIsEmptyWithoutAKey)
{
    EXPECT_EQ(Ru::word(u"Cannot reach the server."_s), u"Нет связи с сервером."_s);
    // Only the full stop is gone, and that is enough to miss the entry.
    EXPECT_TRUE(Ru::word(u"Cannot reach the server"_s).isEmpty());
}

} // namespace
