<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Corvane</name>
    <message>
        <source>Copy Page URL</source>
        <translation>拷贝页面链接</translation>
    </message>
    <message>
        <source>Copy Page As Markdown</source>
        <translation>拷贝页面为 Markdown</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>安装更新</translation>
    </message>
    <message>
        <source>Copied Page URL</source>
        <translation>已拷贝页面链接</translation>
    </message>
    <message>
        <source>Copied Page As Markdown</source>
        <translation>已拷贝页面为 Markdown</translation>
    </message>
    <message>
        <source>Failed to Copy</source>
        <translation>拷贝失败</translation>
    </message>
    <message>
        <source>No supported browser is running.</source>
        <translation>没有正在运行的受支持浏览器。</translation>
    </message>
    <message>
        <source>Can&apos;t tell which page is in front in %@.</source>
        <translation>无法确定 %@ 中前台显示的是哪个页面。</translation>
    </message>
    <message>
        <source>Apple Script Command Installed</source>
        <translation>已安装 AppleScript 命令</translation>
    </message>
    <message>
        <source>Search Command Installed</source>
        <translation>已安装搜索命令</translation>
    </message>
    <message>
        <source>Installed Error</source>
        <translation>安装出错</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>总是</translation>
    </message>
    <message>
        <source>Only in Browsers</source>
        <translation>仅在浏览器中</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>从不</translation>
    </message>
    <message>
        <source>Version %@ (%@) is now available to update.</source>
        <translation>版本 %@ (%@) 现已可供更新。</translation>
    </message>
    <message>
        <source>Version %@ (%@)</source>
        <translation>版本 %@ (%@)</translation>
    </message>
    <message>
        <source>Search for commands…</source>
        <translation>搜索命令…</translation>
    </message>
    <message>
        <source>Search for tabs</source>
        <translation>搜索标签页</translation>
    </message>
    <message>
        <source>Current command: %@</source>
        <translation>当前命令：%@</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Search for Tabs</source>
        <translation>搜索标签页</translation>
    </message>
    <message>
        <source>Open Link in Safari</source>
        <translation>在 Safari 中打开链接</translation>
    </message>
    <message>
        <source>Open Link in Chrome</source>
        <translation>在 Chrome 中打开链接</translation>
    </message>
    <message>
        <source>The script is available for all apps.</source>
        <translation>该脚本适用于所有应用。</translation>
    </message>
    <message>
        <source>The script is only available when the frontmost app is a supported browser.</source>
        <translation>仅当最前面的应用是受支持的浏览器时，该脚本才可用。</translation>
    </message>
    <message>
        <source>Only available when the frontmost app is “%@”.</source>
        <translation>仅当最前面的应用是“%@”时可用。</translation>
    </message>
    <message>
        <source>Only available when the frontmost app is the selected one.</source>
        <translation>仅当最前面的应用是所选应用时可用。</translation>
    </message>
    <message>
        <source>Allow Access</source>
        <translation>允许访问</translation>
    </message>
    <message>
        <source>You haven’t allow access to the folder.</source>
        <translation>你尚未允许访问该文件夹。</translation>
    </message>
    <message>
        <source>Try again and do not change the folder panel’s path.</source>
        <translation>请重试，并且不要更改文件夹面板的路径。</translation>
    </message>
    <message>
        <source>Accent Color</source>
        <translation>强调色</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>文本颜色</translation>
    </message>
    <message>
        <source>Secondary Text Color</source>
        <translation>次要文本颜色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>靛蓝色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>棕色</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>蓝绿色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Mint</source>
        <translation>薄荷绿色</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Acknowledgments</source>
        <translation>致谢</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>Quit Corvane</source>
        <translation>退出 Corvane</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>URL Schemes</source>
        <translation>URL 协议</translation>
    </message>
    <message>
        <source>Apple Script Commands</source>
        <translation>Apple Script 命令</translation>
    </message>
    <message>
        <source>More Apps by Us</source>
        <translation>我们的更多应用</translation>
    </message>
    <message>
        <source>Follow Us on X</source>
        <translation>在 X 上关注我们</translation>
    </message>
    <message>
        <source>Email Us</source>
        <translation>给我们发邮件</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message>
        <source>Install Script Command?</source>
        <translation>安装脚本命令？</translation>
    </message>
    <message>
        <source>A script command from “%@” asks to be installed. Its script runs with your permissions: install it only when you trust it.</source>
        <translation>来自“%@”的脚本命令请求安装。它的脚本将以你的权限运行：仅在你信任它时才安装。</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>来源：</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Keyword:</source>
        <translation>关键词：</translation>
    </message>
    <message>
        <source>Availability:</source>
        <translation>可用范围：</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>回车</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>退格</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Caps Lock</source>
        <translation>大写锁定</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Ctrl + Enter to copy and paste URL of history and bookmarks.</source>
        <translation>Ctrl + 回车 拷贝并粘贴历史记录和书签的链接。</translation>
    </message>
    <message>
        <source>The file “%@” is larger than %@ MB, more than any command file holds.</source>
        <translation>文件“%@”大于 %@ MB，超出任何命令文件的大小。</translation>
    </message>
    <message>
        <source>“%@” is not a regular file.</source>
        <translation>“%@”不是普通文件。</translation>
    </message>
    <message>
        <source>Install Search Command?</source>
        <translation>安装搜索命令？</translation>
    </message>
    <message>
        <source>A search command from “%@” asks to be installed. It sends what you type to the address of its template: install it only when you trust it.</source>
        <translation>来自“%@”的搜索命令请求安装。它会把你输入的内容发送到其模板中的地址：仅在你信任它时才安装。</translation>
    </message>
    <message>
        <source>Template:</source>
        <translation>模板：</translation>
    </message>
    <message>
        <source>Fallback search engine:</source>
        <translation>后备搜索引擎：</translation>
    </message>
    <message>
        <source>Yes: it receives any text you type that matches no command.</source>
        <translation>是：它会收到你输入的任何未匹配到命令的文本。</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Corvane is up to date.</source>
        <translation>Corvane 已是最新版本。</translation>
    </message>
    <message>
        <source>Couldn’t check for updates: %@</source>
        <translation>无法检查更新：%@</translation>
    </message>
    <message>
        <source>%@ is already taken by another program.</source>
        <translation>%@ 已被其他程序占用。</translation>
    </message>
    <message>
        <source>%@ is not on this keyboard.</source>
        <translation>此键盘上没有 %@。</translation>
    </message>
    <message>
        <source>Global shortcuts are not available in this session.</source>
        <translation>当前会话不支持全局快捷键。</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述：</translation>
    </message>
    <message>
        <source>Takes input:</source>
        <translation>接受输入：</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>动作：</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>打开链接</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷贝</translation>
    </message>
    <message>
        <source>Too Many Commands to Install</source>
        <translation>待安装的命令过多</translation>
    </message>
    <message>
        <source>Answer the install dialog that is open first: this command was not shown and not installed.</source>
        <translation>请先答复已打开的安装对话框：此命令未显示，也未安装。</translation>
    </message>
    <message>
        <source>This happened %@ times.</source>
        <translation>此情况已发生 %@ 次。</translation>
    </message>
    <message>
        <source>Sends to:</source>
        <translation>发送到：</translation>
    </message>
    <message>
        <source>Command Not Saved</source>
        <translation>命令未保存</translation>
    </message>
    <message>
        <source>Not saved yet: %@. Your change is kept and saved with the next change that can be written.</source>
        <translation>尚未保存：%@。你的更改已保留，将随下一次能够写入的更改一起保存。</translation>
    </message>
    <message>
        <source>Not saved: %@</source>
        <translation>未保存：%@</translation>
    </message>
    <message>
        <source>The command list was not saved.</source>
        <translation>命令列表未保存。</translation>
    </message>
    <message>
        <source>Your change is not saved yet: %@</source>
        <translation>你的更改尚未保存：%@</translation>
    </message>
    <message>
        <source>License</source>
        <translation>许可证</translation>
    </message>
    <message>
        <source>Fn</source>
        <translation>Fn</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Super</source>
        <translation>Super</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>End</source>
        <translation>End</translation>
    </message>
    <message>
        <source>PgUp</source>
        <translation>PgUp</translation>
    </message>
    <message>
        <source>PgDown</source>
        <translation>PgDown</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>As fallback search engine</source>
        <translation>作为后备搜索引擎</translation>
    </message>
    <message>
        <source>When no result is found in Corvane, you can continue to search the web with fallback search engine.</source>
        <translation>当 Corvane 中没有找到结果时，你可以用后备搜索引擎继续在网上搜索。</translation>
    </message>
    <message>
        <source>Apple Script</source>
        <translation>Apple Script</translation>
    </message>
    <message>
        <source>Availability</source>
        <translation>可用范围</translation>
    </message>
    <message>
        <source>Select App</source>
        <translation>选择应用</translation>
    </message>
    <message>
        <source>Applications (*.desktop)</source>
        <translation>应用程序 (*.desktop)</translation>
    </message>
    <message>
        <source>Search Commands</source>
        <translation>搜索命令</translation>
    </message>
    <message>
        <source>New Search Command</source>
        <translation>新建搜索命令</translation>
    </message>
    <message>
        <source>Update Search Command: %@</source>
        <translation>编辑搜索命令：%@</translation>
    </message>
    <message>
        <source>New Apple Script Command</source>
        <translation>新建 Apple Script 命令</translation>
    </message>
    <message>
        <source>Update Apple Script Command: %@</source>
        <translation>编辑 Apple Script 命令：%@</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>关键词</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Import Commands</source>
        <translation>导入命令</translation>
    </message>
    <message>
        <source>Export All</source>
        <translation>全部导出</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this command?</source>
        <translation>确定要删除此命令吗？</translation>
    </message>
    <message>
        <source>Are you sure you want to delete command “%@”?</source>
        <translation>确定要删除命令“%@”吗？</translation>
    </message>
    <message>
        <source>Import Command</source>
        <translation>导入命令</translation>
    </message>
    <message>
        <source>Corvane - A command palette for your browsers</source>
        <translation>Corvane - 适用于浏览器的命令面板</translation>
    </message>
    <message>
        <source>Search Command Guide</source>
        <translation>搜索命令指南</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>示例</translation>
    </message>
    <message>
        <source>Copy As Markdown: `[{title}]({url})`</source>
        <translation>拷贝为 Markdown：`[{title}]({url})`</translation>
    </message>
    <message>
        <source>Google Search: </source>
        <translation>Google 搜索：</translation>
    </message>
    <message>
        <source>Google Site Search: </source>
        <translation>Google 站内搜索：</translation>
    </message>
    <message>
        <source>“keyword” + space + “input” to directly invoke command.</source>
        <translation>“关键词” + 空格 + “输入内容”，直接调用命令。</translation>
    </message>
    <message>
        <source>Search for commands and press Return or Tab to enter input. Or enter “keyword” + space + “input” to directly invoke command.</source>
        <translation>搜索命令后按回车或 Tab 键开始输入内容；也可以输入“关键词” + 空格 + “输入内容”，直接调用命令。</translation>
    </message>
    <message>
        <source>Accept input</source>
        <translation>接受输入</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>图标</translation>
    </message>
    <message>
        <source>Icon color</source>
        <translation>图标颜色</translation>
    </message>
    <message>
        <source>Command Icon</source>
        <translation>命令图标</translation>
    </message>
    <message>
        <source>Copy As Markdown: [{title}]({url})</source>
        <translation>拷贝为 Markdown：[{title}]({url})</translation>
    </message>
    <message>
        <source>Google Search: https://www.google.com/search?q={input}</source>
        <translation>Google 搜索：https://www.google.com/search?q={input}</translation>
    </message>
    <message>
        <source>Action type</source>
        <translation>动作类型</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Copy template parameters</source>
        <translation>拷贝模板参数</translation>
    </message>
    <message>
        <source>The script could not be compiled.</source>
        <translation>无法编译该脚本。</translation>
    </message>
    <message>
        <source>The file “%@” couldn’t be saved: %@</source>
        <translation>无法保存文件“%@”：%@</translation>
    </message>
    <message>
        <source>Failed to Export</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>Failed to save</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>Failed to Decode</source>
        <translation>解码失败</translation>
    </message>
    <message>
        <source>A %@ must be a JSON object, not %@.</source>
        <translation>%@必须是 JSON 对象，而不是%@。</translation>
    </message>
    <message>
        <source>The %@ has no member &quot;%@&quot;.</source>
        <translation>%@缺少成员“%@”。</translation>
    </message>
    <message>
        <source>The member &quot;%@&quot; of the %@ must be a string, not %@.</source>
        <translation>%2$@的成员“%1$@”必须是字符串，而不是%3$@。</translation>
    </message>
    <message>
        <source>The member &quot;%@&quot; of the %@ must be a Boolean, not %@.</source>
        <translation>%2$@的成员“%1$@”必须是布尔值，而不是%3$@。</translation>
    </message>
    <message>
        <source>The member &quot;%@&quot; of the %@ must be a whole number, not %@.</source>
        <translation>%2$@的成员“%1$@”必须是整数，而不是%3$@。</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Browsers</source>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>App</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Quick Start</source>
        <translation>快速入门</translation>
    </message>
    <message>
        <source>Tips and Tricks</source>
        <translation>使用技巧</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Follow us on X @</source>
        <translation>在 X 上关注我们 @</translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation>辅助功能</translation>
    </message>
    <message>
        <source>For Corvane to search the active app’s menu items, you need to enable “Accessibility” for Corvane.</source>
        <translation>要让 Corvane 搜索当前应用的菜单项，你需要为 Corvane 启用“辅助功能”。</translation>
    </message>
    <message>
        <source>Corvane is made possible by the following projects.</source>
        <translation>Corvane 的诞生离不开以下项目。</translation>
    </message>
    <message>
        <source>Show built-in commands</source>
        <translation>显示内置命令</translation>
    </message>
    <message>
        <source>Show menu items</source>
        <translation>显示菜单项</translation>
    </message>
    <message>
        <source>Show history</source>
        <translation>显示历史记录</translation>
    </message>
    <message>
        <source>Show bookmarks</source>
        <translation>显示书签</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>书签</translation>
    </message>
    <message>
        <source>Source of bookmarks</source>
        <translation>书签来源</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>By default, Corvane obtains bookmarks from active browser or default browser.</source>
        <translation>默认情况下，Corvane 从当前使用的浏览器或默认浏览器获取书签。</translation>
    </message>
    <message>
        <source>Fuzzy search</source>
        <translation>模糊搜索</translation>
    </message>
    <message>
        <source>Launch at login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>Activate Corvane</source>
        <translation>激活 Corvane</translation>
    </message>
    <message>
        <source>Show bottom bar</source>
        <translation>显示底栏</translation>
    </message>
    <message>
        <source>Auto-action with matched keyword</source>
        <translation>匹配关键词后自动执行</translation>
    </message>
    <message>
        <source>Enable to omit typing the last space for custom commands with keywords.</source>
        <translation>开启后，使用带关键词的自定义命令时无需再输入末尾的空格。</translation>
    </message>
    <message>
        <source>Remove tracking parameters from URL</source>
        <translation>移除链接中的跟踪参数</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Command Bar</source>
        <translation>命令栏</translation>
    </message>
    <message>
        <source>Searches</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>A shortcut needs Ctrl, Alt or Super, except for function keys.</source>
        <translation>快捷键须包含 Ctrl、Alt 或 Super（功能键除外）。</translation>
    </message>
    <message>
        <source>This shortcut is already used by “%@”.</source>
        <translation>此快捷键已被“%@”使用。</translation>
    </message>
    <message>
        <source>Remove Shortcut</source>
        <translation>移除快捷键</translation>
    </message>
    <message>
        <source>Press Shortcut</source>
        <translation>请按下快捷键</translation>
    </message>
    <message>
        <source>Record Shortcut</source>
        <translation>录制快捷键</translation>
    </message>
    <message>
        <source>Built-in Commands</source>
        <translation>内置命令</translation>
    </message>
    <message>
        <source>Welcome to Corvane</source>
        <translation>欢迎使用 Corvane</translation>
    </message>
    <message>
        <source>A command palette for your browsers.</source>
        <translation>适用于浏览器的命令面板。</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>What can Corvane do for you?</source>
        <translation>Corvane 能为你做什么？</translation>
    </message>
    <message>
        <source>Add search engines to search the web.</source>
        <translation>添加搜索引擎，在网上搜索。</translation>
    </message>
    <message>
        <source>Add Apple Script to automate your tasks.</source>
        <translation>添加 Apple Script，让任务自动完成。</translation>
    </message>
    <message>
        <source>Search current app’s menu items.</source>
        <translation>搜索当前应用的菜单项。</translation>
    </message>
    <message>
        <source>Search browser bookmarks, history, and tabs.</source>
        <translation>搜索浏览器的书签、历史记录和标签页。</translation>
    </message>
    <message>
        <source>Ctrl + Shift + Enter to copy and paste history and bookmarks as Markdown.</source>
        <translation>Ctrl + Shift + 回车 以 Markdown 格式拷贝并粘贴历史记录和书签。</translation>
    </message>
    <message>
        <source>The keyboard shortcuts of menu items are available when you’re in Corvane.</source>
        <translation>在 Corvane 中也可以使用菜单项的键盘快捷键。</translation>
    </message>
    <message>
        <source>Utilize Corvane’s URL Scheme **cv://open?app={bundle_identifier}&amp;url={url}** to open links in other apps.</source>
        <translation>使用 Corvane 的 URL 协议 **cv://open?app={bundle_identifier}&amp;url={url}** 在其他应用中打开链接。</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>Expected %1 but found end of script.</source>
        <translation>此处应为 %1，但脚本已结束。</translation>
    </message>
    <message>
        <source>Expected %1 but found %2.</source>
        <translation>此处应为 %1，但发现了 %2。</translation>
    </message>
    <message>
        <source>end of line, etc.</source>
        <translation>行尾等</translation>
    </message>
    <message>
        <source>function name</source>
        <translation>函数名</translation>
    </message>
    <message>
        <source>end of script</source>
        <translation>脚本结尾</translation>
    </message>
    <message>
        <source>The file “%@” couldn’t be opened: %@</source>
        <translation>无法打开文件“%@”：%@</translation>
    </message>
    <message>
        <source>The file “%@” couldn’t be read as text. %@</source>
        <translation>无法将文件“%@”读取为文本。%@</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>请求超时。</translation>
    </message>
    <message>
        <source>Invalid JSON. The reasons can be either invalid URL or invalid response.</source>
        <translation>JSON 无效。原因可能是链接无效或响应无效。</translation>
    </message>
    <message>
        <source>Can’t download file as JSON.</source>
        <translation>无法以 JSON 格式下载文件。</translation>
    </message>
    <message>
        <source>The file is larger than 1 MB.</source>
        <translation>文件大于 1 MB。</translation>
    </message>
    <message>
        <source>The server redirected the download to an address on your own network.</source>
        <translation>服务器把下载重定向到了你自己网络中的地址。</translation>
    </message>
    <message>
        <source>The server redirected the download to an insecure address.</source>
        <translation>服务器把下载重定向到了不安全的地址。</translation>
    </message>
    <message>
        <source>The update feed is larger than 64 KB.</source>
        <translation>更新信息源大于 64 KB。</translation>
    </message>
    <message>
        <source>The update check timed out.</source>
        <translation>检查更新超时。</translation>
    </message>
    <message>
        <source>The update feed could not be read.</source>
        <translation>无法读取更新信息源。</translation>
    </message>
    <message>
        <source>Could not remove %1.</source>
        <translation>无法移除 %1。</translation>
    </message>
    <message>
        <source>Could not create %1.</source>
        <translation>无法创建 %1。</translation>
    </message>
    <message>
        <source>Could not write %1: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>bookmark</source>
        <translation>书签</translation>
    </message>
    <message>
        <source>search command</source>
        <translation>搜索命令</translation>
    </message>
    <message>
        <source>history entry</source>
        <translation>历史记录条目</translation>
    </message>
    <message>
        <source>null</source>
        <translation>空值</translation>
    </message>
    <message>
        <source>an object</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>an array</source>
        <translation>数组</translation>
    </message>
    <message>
        <source>a string</source>
        <translation>字符串</translation>
    </message>
    <message>
        <source>a Boolean</source>
        <translation>布尔值</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>binary data</source>
        <translation>二进制数据</translation>
    </message>
    <message>
        <source>script command</source>
        <translation>脚本命令</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>标签页</translation>
    </message>
    <message>
        <source>A command list holds at most %1 commands.</source>
        <translation>一个命令列表最多包含 %1 个命令。</translation>
    </message>
    <message>
        <source>The data is not valid %1 text.</source>
        <translation>数据不是有效的 %1 文本。</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>空内容</translation>
    </message>
    <message>
        <source> This one holds more.</source>
        <translation>此文件中的命令超出了这个数量。</translation>
    </message>
    <message>
        <source>Expected a list of commands (a JSON array) but found %1.</source>
        <translation>应为命令列表（JSON 数组），但发现的是%1。</translation>
    </message>
    <message>
        <source>Command %1 of the list: %2</source>
        <translation>列表中的第 %1 个命令：%2</translation>
    </message>
    <message>
        <source>Expected a single command (a JSON object) but found %1.</source>
        <translation>应为单个命令（JSON 对象），但发现的是%1。</translation>
    </message>
    <message>
        <source>The file holds more than %1 commands. %2 Nothing was imported.</source>
        <translation>文件中的命令超过 %1 个。%2未导入任何内容。</translation>
    </message>
    <message>
        <source>The file holds %1 command(s) and the list already holds %2. %3 Nothing was imported.</source>
        <translation>文件包含 %1 个命令，而列表中已有 %2 个。%3未导入任何内容。</translation>
    </message>
    <message>
        <source> Nothing was imported.</source>
        <translation>未导入任何内容。</translation>
    </message>
    <message>
        <source>The list would take %1 MB when stored; a command list takes at most %2 MB.</source>
        <translation>存储此列表将占用 %1 MB，而命令列表最多只能占用 %2 MB。</translation>
    </message>
    <message>
        <source>This window&apos;s tabs are not known yet. Private windows are not listed.</source>
        <translation>尚不知道此窗口的标签页。隐私窗口不会列出。</translation>
    </message>
    <message>
        <source>No open tabs to show.</source>
        <translation>没有可显示的已打开标签页。</translation>
    </message>
    <message>
        <source>The data is not valid JSON: %1</source>
        <translation>数据不是有效的 JSON：%1</translation>
    </message>
    <message>
        <source>nothing more after the end of the value</source>
        <translation>值结束后不应再有内容</translation>
    </message>
    <message>
        <source>a closing double quote (&quot;)</source>
        <translation>一个结束双引号（&quot;）</translation>
    </message>
    <message>
        <source>a tab or line break inside text written as \t or \n</source>
        <translation>文本中的制表符或换行符写作 \t 或 \n</translation>
    </message>
    <message>
        <source>text with its special characters written as escapes (\&quot; \\ \u…)</source>
        <translation>特殊字符以转义形式写出的文本（\&quot; \\ \u…）</translation>
    </message>
    <message>
        <source>a number written with digits</source>
        <translation>以数字写出的数值</translation>
    </message>
    <message>
        <source>a colon (:) after the member&apos;s name</source>
        <translation>成员名称后的冒号（:）</translation>
    </message>
    <message>
        <source>a comma or a closing brace (})</source>
        <translation>一个逗号或结束花括号（}）</translation>
    </message>
    <message>
        <source>a comma or a closing bracket (])</source>
        <translation>一个逗号或结束方括号（]）</translation>
    </message>
    <message>
        <source>a member name in double quotes</source>
        <translation>用双引号括起的成员名称</translation>
    </message>
    <message>
        <source>a value: text in double quotes, a number, true, false, null, an object or a list</source>
        <translation>一个值：双引号中的文本、数字、true、false、null、对象或列表</translation>
    </message>
    <message>
        <source>a value</source>
        <translation>一个值</translation>
    </message>
    <message>
        <source>something else</source>
        <translation>其他内容</translation>
    </message>
    <message>
        <source>The data is not valid JSON. At line %1, column %2, the text ends where %3 was expected.</source>
        <translation>数据不是有效的 JSON。在第 %1 行第 %2 列，文本已结束，而此处应为%3。</translation>
    </message>
    <message>
        <source>The data is not valid JSON. At line %1, column %2, %3 was expected.</source>
        <translation>数据不是有效的 JSON。在第 %1 行第 %2 列，此处应为%3。</translation>
    </message>
    <message>
        <source>The data is not valid JSON for commands. At line %1, values are nested more than %2 levels deep.</source>
        <translation>数据不是有效的命令 JSON。在第 %1 行，值的嵌套超过了 %2 层。</translation>
    </message>
    <message>
        <source>Script Not Run</source>
        <translation>脚本未运行</translation>
    </message>
    <message>
        <source>“%@” was not run: script commands need AppleScript, which this system does not have.</source>
        <translation>“%@”未运行：脚本命令需要 AppleScript，而此系统没有。</translation>
    </message>
    <message>
        <source>Commands Exported</source>
        <translation>命令已导出</translation>
    </message>
    <message>
        <source>Saved to “%@”.</source>
        <translation>已保存到“%@”。</translation>
    </message>
    <message>
        <source>Failed to Open</source>
        <translation>打开失败</translation>
    </message>
    <message>
        <source>%@ quit as soon as it started.</source>
        <translation>%@ 启动后立即退出了。</translation>
    </message>
    <message>
        <source>%@ could not be started.</source>
        <translation>无法启动 %@。</translation>
    </message>
    <message>
        <source>%@ quit as soon as it started: %@</source>
        <translation>%@ 启动后立即退出了：%@</translation>
    </message>
    <message>
        <source>%@ could not be started: %@</source>
        <translation>无法启动 %@：%@</translation>
    </message>
    <message>
        <source>Site:</source>
        <translation>站点：</translation>
    </message>
    <message>
        <source>…%@ more characters</source>
        <translation>…还有 %@ 个字符</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>全部显示</translation>
    </message>
    <message>
        <source>The link’s host is refused: it is percent-encoded or is no valid host name.</source>
        <translation>链接的主机被拒绝：它经过百分号编码，或不是有效的主机名。</translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation>未保存</translation>
    </message>
    <message>
        <source>These commands could not be saved: %@. They are kept and saved at the next start.</source>
        <translation>这些命令未能保存：%@。它们已被保留，将在下次启动时保存。</translation>
    </message>
    <message>
        <source>Corvane Is Not Responding</source>
        <translation>Corvane 没有响应</translation>
    </message>
    <message>
        <source>The running Corvane has not answered for %@ seconds. It is given %@ seconds more; if it stays frozen, end it and start Corvane again.</source>
        <translation>正在运行的 Corvane 已有 %@ 秒没有应答。它还有 %@ 秒时间；如果它一直卡住，请结束它并重新启动 Corvane。</translation>
    </message>
    <message>
        <source>Corvane Did Not Answer</source>
        <translation>Corvane 未应答</translation>
    </message>
    <message>
        <source>The running Corvane did not answer within %@ seconds: your request was withdrawn and will not be carried out. End the frozen Corvane and start it again.</source>
        <translation>正在运行的 Corvane 在 %@ 秒内没有应答：你的请求已撤回，不会被执行。请结束卡住的 Corvane 并重新启动它。</translation>
    </message>
    <message>
        <source>These commands could not be saved and are lost: %@ (%@).</source>
        <translation>这些命令未能保存，已丢失：%@（%@）。</translation>
    </message>
    <message>
        <source>No Mail Program</source>
        <translation>没有邮件程序</translation>
    </message>
    <message>
        <source>No mail program is set up on this computer. Write to us at %@.</source>
        <translation>这台电脑上没有设置邮件程序。请写信至 %@ 联系我们。</translation>
    </message>
    <message>
        <source>%@ bytes</source>
        <translation>%@ 字节</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 天</translation>
    </message>
    <message>
        <source>%@ days</source>
        <translation>%@ 天</translation>
    </message>
    <message>
        <source>%@ hr</source>
        <translation>%@ 小时</translation>
    </message>
    <message>
        <source>%@ min</source>
        <translation>%@ 分钟</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between the units of a duration: 1 hr, 30 min</comment>
        <translation>，</translation>
    </message>
    <message>
        <source>Memory:</source>
        <translation>内存：</translation>
    </message>
    <message>
        <source>Uptime:</source>
        <translation>运行时间：</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>“%@” is no longer in the list, so it cannot be edited.</source>
        <translation>“%@”已不在列表中，因此无法编辑。</translation>
    </message>
    <message>
        <source>“%@” is no longer in the list, so it was not exported.</source>
        <translation>“%@”已不在列表中，因此未导出。</translation>
    </message>
    <message>
        <source>“%@” is no longer in the list, so nothing was deleted.</source>
        <translation>“%@”已不在列表中，因此未删除任何内容。</translation>
    </message>
    <message>
        <source>Command Not Found</source>
        <translation>找不到命令</translation>
    </message>
    <message>
        <source>Other commands are still being downloaded: this command was not shown and not installed.</source>
        <translation>其他命令仍在下载中：此命令未显示，也未安装。</translation>
    </message>
    <message>
        <source>The browser’s tabs cannot be read, or the browser has quit.</source>
        <translation>无法读取浏览器的标签页，或浏览器已退出。</translation>
    </message>
    <message>
        <source>Which browser window is in front cannot be told for sure yet. Try again in a moment.</source>
        <translation>暂时无法确定哪个浏览器窗口在最前面。请稍后再试。</translation>
    </message>
    <message>
        <source>Another browser window is in front now.</source>
        <translation>现在最前面的是另一个浏览器窗口。</translation>
    </message>
    <message>
        <source>The tab has been closed or moved to another window.</source>
        <translation>该标签页已关闭或已移到另一个窗口。</translation>
    </message>
    <message>
        <source>The browser has not recorded its latest changes yet, so where the tab is now is not known for sure. Try again in a moment.</source>
        <translation>浏览器尚未记录最新的更改，因此无法确定该标签页现在的位置。请稍后再试。</translation>
    </message>
    <message>
        <source>No key brings this tab forward (it may be in a collapsed tab group).</source>
        <translation>没有按键能切换到此标签页（它可能位于已折叠的标签页分组中）。</translation>
    </message>
    <message>
        <source>The keyboard focus went to another window before the tab came forward.</source>
        <translation>在切换到该标签页之前，键盘焦点已转到另一个窗口。</translation>
    </message>
    <message>
        <source>Typing stopped the switch to the tab.</source>
        <translation>键盘输入中止了到该标签页的切换。</translation>
    </message>
    <message>
        <source>The browser did not bring the tab forward.</source>
        <translation>浏览器未切换到该标签页。</translation>
    </message>
    <message>
        <source>Failed to Switch Tabs</source>
        <translation>切换标签页失败</translation>
    </message>
</context>
<context>
    <name>glyphwell::Symbol</name>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Communication</source>
        <translation>通信</translation>
    </message>
    <message>
        <source>Weather</source>
        <translation>天气</translation>
    </message>
    <message>
        <source>Maps</source>
        <translation>地图</translation>
    </message>
    <message>
        <source>Objects &amp; Tools</source>
        <translation>物品与工具</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Camera &amp; Photos</source>
        <translation>相机与照片</translation>
    </message>
    <message>
        <source>Gaming</source>
        <translation>游戏</translation>
    </message>
    <message>
        <source>Connectivity</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Transportation</source>
        <translation>交通</translation>
    </message>
    <message>
        <source>Automotive</source>
        <translation>汽车</translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation>辅助功能</translation>
    </message>
    <message>
        <source>Privacy &amp; Security</source>
        <translation>隐私与安全</translation>
    </message>
    <message>
        <source>Human</source>
        <translation>人物</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>家居</translation>
    </message>
    <message>
        <source>Fitness</source>
        <translation>健身</translation>
    </message>
    <message>
        <source>Nature</source>
        <translation>自然</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Text Formatting</source>
        <translation>文本格式</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>媒体</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>键盘</translation>
    </message>
    <message>
        <source>Commerce</source>
        <translation>商务</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>健康</translation>
    </message>
    <message>
        <source>Shapes</source>
        <translation>形状</translation>
    </message>
    <message>
        <source>Arrows</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>Indices</source>
        <translation>索引</translation>
    </message>
    <message>
        <source>Math</source>
        <translation>数学</translation>
    </message>
</context>
<context>
    <name>glyphwell::SymbolCollectionViewController</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>glyphwell::WindowController</name>
    <message>
        <source>SF Symbols</source>
        <translation>SF Symbols</translation>
    </message>
</context>
</TS>
