// An agent's session through the official MCP TypeScript SDK client on its
// Streamable HTTP transport and on its legacy SSE transport, against mcp-test-server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { SSEClientTransport } from '@modelcontextprotocol/sdk/client/sse.js';
import { startTestServer } from './test_server.mjs';

let server;

before(async () => {
  server = await startTestServer(process.env.MCP_TEST_SERVER);
});

after(async () => {
  await server.stop();
});

async function connect() {
  const client = new Client({ name: 'kestrine-sdk-test', version: '1.2.3' });
  const transport = new StreamableHTTPClientTransport(new URL(server.url));
  // The transport also opens a GET stream, which the server refuses with 405: the client goes on without it.
  await client.connect(transport);
  return { client, transport };
}

function text(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

const undeclared =
  "USER_ERROR: 'echo' has no parameter 'colour'.\n" +
  'Why: an undeclared argument is ignored, so the call would look like it succeeded while doing something other ' +
  'than what you asked.\nFix: use one of: text.';

test('connects and reads the server identity and instructions', async () => {
  const { client } = await connect();
  assert.deepEqual(client.getServerVersion(), { version: '1.0.0', name: 'mcp-test-server' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {}, resources: {} });
  assert.equal(client.getInstructions(), 'A test server: echo, add, no_params, fail and wait.');
  await client.close();
});

test('lists the tools in name order with their schemas', async () => {
  const { client } = await connect();
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), ['add', 'echo', 'fail', 'no_params', 'wait']);
  assert.deepEqual(tools[0], {
    name: 'add',
    description: 'Adds two numbers.',
    inputSchema: {
      type: 'object',
      properties: {
        a: { type: 'number', description: 'The first number.' },
        b: { type: 'number', description: 'The second number.' },
      },
      required: ['a', 'b'],
    },
  });
  assert.deepEqual(tools[3].inputSchema, { type: 'object' });
  assert.deepEqual(tools[4].inputSchema.required, undefined);
  await client.close();
});

test('calls tools, sees their failures as results, pings, and runs eight calls at once', async () => {
  const { client } = await connect();
  assert.equal(text(await client.callTool({ name: 'echo', arguments: { text: 'hello' } })), 'hello');
  assert.equal(text(await client.callTool({ name: 'add', arguments: { a: 2, b: 40 } })), '42');
  assert.equal(text(await client.callTool({ name: 'no_params' })), '{}');

  const failed = await client.callTool({ name: 'fail', arguments: {} });
  assert.equal(failed.isError, true);
  assert.equal(text(failed), "USER_ERROR: 'fail' always fails.\nFix: call another tool.");

  const misspelt = await client.callTool({ name: 'echo', arguments: { text: 'x', colour: 'red' } });
  assert.equal(misspelt.isError, true);
  assert.equal(text(misspelt), undeclared);

  assert.deepEqual(await client.ping(), {});

  const words = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight'];
  const answers = await Promise.all(words.map((word) => client.callTool({ name: 'echo', arguments: { text: word } })));
  assert.deepEqual(answers.map(text), words);
  await client.close();
});

test('ends its session, which is then unknown', async () => {
  const { client, transport } = await connect();
  const sessionId = transport.sessionId;
  assert.match(sessionId, /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
  // The stream the transport asked for on connecting is refused as this one is.
  const stream = await fetch(server.url, { headers: { Accept: 'text/event-stream', 'Mcp-Session-Id': sessionId } });
  assert.equal(stream.status, 405);
  assert.equal(stream.headers.get('allow'), 'POST, DELETE');
  await transport.terminateSession();
  assert.equal(transport.sessionId, undefined);
  const after = await fetch(server.url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json, text/event-stream',
               'Mcp-Session-Id': sessionId },
    body: JSON.stringify({ jsonrpc: '2.0', id: 9, method: 'tools/list' }),
  });
  assert.equal(after.status, 404);
  assert.deepEqual(await after.json(), { error: 'Session not found' });
  await client.close();
});

test('an older client on the event stream lists, calls, reads and closes', async () => {
  const client = new Client({ name: 'kestrine-sse-test', version: '1.0.0' });
  const transport = new SSEClientTransport(new URL(`http://127.0.0.1:${server.port}/sse`));
  await client.connect(transport);
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), ['add', 'echo', 'fail', 'no_params', 'wait']);
  assert.equal(text(await client.callTool({ name: 'echo', arguments: { text: 'over the stream' } })), 'over the stream');
  const misspelt = await client.callTool({ name: 'echo', arguments: { text: 'x', colour: 'red' } });
  assert.equal(misspelt.isError, true);
  assert.equal(text(misspelt), undeclared);
  const words = ['one', 'two', 'three', 'four'];
  const answers = await Promise.all(words.map((word) => client.callTool({ name: 'echo', arguments: { text: word } })));
  assert.deepEqual(answers.map(text), words);
  assert.deepEqual(await client.listResources(), {
    resources: [{ uri: 'test://readme', name: 'readme', mimeType: 'text/plain' }],
  });
  assert.deepEqual((await client.readResource({ uri: 'test://readme' })).contents, [
    { uri: 'test://readme', mimeType: 'text/plain', text: "The test server's one resource." },
  ]);
  await client.close();
});
